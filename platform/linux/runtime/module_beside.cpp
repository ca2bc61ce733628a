/*
 * Loads a shared module and looks up one C function in it, turning a failure of either step into a
 * RuntimeError that names the file.
 */
#include "platform/linux/runtime/module_beside.h"

#include <dlfcn.h>

#include <string>

#include "platform/error.h"

namespace vintrel::linux_backend {

void* EntryOfModule(const std::filesystem::path& file, const char* entry, const ModuleNames& names,
                    ModuleScope scope) {
  // Kept open for good: the module's libraries stay with the process.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | (scope == ModuleScope::Program ? RTLD_GLOBAL : RTLD_LOCAL));
  if (module == nullptr) {
    // dlerror clears its message once read, so it is called once and the result kept for both the
    // null test and the text.
    const char* reason = ::dlerror();
    throw RuntimeError(kErrDeviceUnavailable, "can't load " + std::string(names.loading) + " \"" + file.string() +
                                                  "\": " + (reason != nullptr ? reason : "unknown reason"));
  }
  void* address = ::dlsym(module, entry);
  // A module without the entry stays loaded after the throw.
  if (address == nullptr) {
    throw RuntimeError(kErrDeviceUnavailable,
                       "\"" + file.string() + "\" is no " + std::string(names.kind) + " (no " + entry + ")");
  }
  return address;
}

}  // namespace vintrel::linux_backend
