/*
 * Binds a folder to a toolkit source; building the source loads nothing, as LoadModule runs only
 * when it is called.
 */
#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/process/module_beside.h"

namespace vintrel::linux_backend {

DialogToolkitSource DialogModuleIn(std::filesystem::path folder) {
  // The closure owns the path, so it outlives this call's parameter.
  return [folder = std::move(folder)]() -> const DialogToolkit& {
    return LoadModule<DialogToolkit>(folder, {kDialogModuleFile, kDialogModuleEntry, kDialogModuleMark,
                                              "the setup dialog's toolkit", "setup dialog toolkit",
                                              ModuleScope::Own});
  };
}

}  // namespace vintrel::linux_backend
