/*
 * Turns a folder into a callable that loads the toolkit's module from there, calls the function it
 * exports and returns the toolkit, or raises an error where that function gives null.
 */
#include "platform/error.h"
#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/runtime/module_beside.h"

namespace vintrel::linux_backend {

DialogToolkitSource DialogModuleIn(std::filesystem::path folder) {
  // Nothing is loaded until the callable runs; it keeps its own folder path for that.
  return [folder = std::move(folder)]() -> const DialogToolkit& {
    const std::filesystem::path file = folder / kDialogModuleFile;
    const auto entry = reinterpret_cast<DialogModuleEntry>(
        EntryOfModule(file, kDialogModuleEntry, {"the setup dialog's toolkit", "setup dialog toolkit"},
                      ModuleScope::Own));
    const DialogToolkit* toolkit = entry();
    if (toolkit == nullptr) {
      throw RuntimeError(kErrDeviceUnavailable,
                         "\"" + file.string() + "\" is no setup dialog toolkit (no " + kDialogModuleEntry + ")");
    }
    return *toolkit;
  };
}

}  // namespace vintrel::linux_backend
