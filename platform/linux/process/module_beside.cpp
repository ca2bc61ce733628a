#include "platform/linux/process/module_beside.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/error.h"

namespace vintrel::linux_backend {
namespace {

// A mark as a message may quote it: a table of an older build may begin with
// anything, so only the printable text at its start, bounded.
std::string QuotedMark(const char* mark) {
  constexpr std::size_t kLongest = 80;
  std::string text;
  for (const char* next = mark; next != nullptr && *next >= ' ' && *next <= '~' && text.size() < kLongest; ++next) {
    text += *next;
  }
  return text.empty() ? "unmarked" : text;
}

}  // namespace

void* EntryOfModule(const std::filesystem::path& file, const ModuleKind& kind) {
  // Kept open for good: the module's libraries stay with the process.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | (kind.scope == ModuleScope::Program ? RTLD_GLOBAL : RTLD_LOCAL));
  if (module == nullptr) {
    const char* reason = ::dlerror();
    throw RuntimeError(kErrDeviceUnavailable, "can't load " + std::string(kind.loading) + " \"" + file.string() +
                                                  "\": " + (reason != nullptr ? reason : "unknown reason"));
  }
  void* address = ::dlsym(module, kind.entry);
  if (address == nullptr) {
    throw RuntimeError(kErrDeviceUnavailable,
                       "\"" + file.string() + "\" is no " + std::string(kind.kind) + " (no " + kind.entry + ")");
  }
  return address;
}

void RequireModuleMark(const std::filesystem::path& file, const ModuleKind& kind, const char* mark) {
  if (mark == nullptr || std::strcmp(mark, kind.mark) != 0) {
    throw RuntimeError(kErrDeviceUnavailable, "\"" + file.string() + "\" is the " + std::string(kind.kind) +
                                                  " of another build (" + QuotedMark(mark) +
                                                  ", where this program is " + kind.mark + ")");
  }
}

}  // namespace vintrel::linux_backend
