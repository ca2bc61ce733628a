#include <dlfcn.h>

#include <string>

#include "platform/error.h"
#include "platform/linux/dialog/dialog_toolkit.h"

namespace vintrel::linux_backend {

DialogToolkitSource DialogModuleIn(std::filesystem::path folder) {
  return [folder = std::move(folder)]() -> const DialogToolkit& {
    const std::filesystem::path file = folder / kDialogModuleFile;
    // Kept open for good: the toolkit's libraries stay with the process.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = ::dlerror();
      throw RuntimeError(kErrDeviceUnavailable, "can't load the setup dialog's toolkit \"" + file.string() +
                                                    "\": " + (reason != nullptr ? reason : "unknown reason"));
    }
    const auto entry = reinterpret_cast<DialogModuleEntry>(::dlsym(module, kDialogModuleEntry));
    const DialogToolkit* toolkit = entry != nullptr ? entry() : nullptr;
    if (toolkit == nullptr) {
      throw RuntimeError(kErrDeviceUnavailable,
                         "\"" + file.string() + "\" is no setup dialog toolkit (no " + kDialogModuleEntry + ")");
    }
    return *toolkit;
  };
}

}  // namespace vintrel::linux_backend
