/*
 * Makes a source that, each time it is called, looks up the X11 path's entry in a module in the
 * given folder, checks its build mark and only then has it open the path.
 */
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/linux/runtime/module_beside.h"
#include "platform/linux/window/x11_path_source.h"

namespace vintrel::linux_backend {

X11PathSource X11ModuleIn(std::filesystem::path folder) {
  return [folder = std::move(folder)](std::optional<HostWindow> hostWindow) {
    const std::filesystem::path file = folder / kX11ModuleFile;
    const auto entry = reinterpret_cast<X11ModuleEntry>(
        EntryOfModule(file, kX11ModuleEntry, {"the X11 display path", "X11 display path"}, ModuleScope::Program));
    const X11PathEntry* path = entry();
    // Compared before openPath is used, since C++ objects cross the module boundary and both sides
    // must agree on their layout. A null entry or mark counts as a mismatch.
    if (path == nullptr || path->mark == nullptr || std::strcmp(path->mark, kX11ModuleMark) != 0) {
      throw RuntimeError(kErrDeviceUnavailable,
                         "\"" + file.string() + "\" is the X11 display path of another build (" +
                             (path != nullptr && path->mark != nullptr ? path->mark : "unmarked") +
                             ", where this program is " + kX11ModuleMark + ")");
    }
    return path->openPath(std::move(hostWindow), &ShowMessageBoxThrough);
  };
}

}  // namespace vintrel::linux_backend
