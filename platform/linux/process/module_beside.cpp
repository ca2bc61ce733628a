#include "platform/linux/process/module_beside.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/linux/process/owned_fd.h"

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

// The ELF header at the start of a file; none when it has fewer bytes.
std::optional<ElfW(Ehdr)> ElfHeaderOf(int fd) {
  ElfW(Ehdr) header{};
  if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return std::nullopt;
  return header;
}

// What keeps the file from being a module dlopen can map safely; empty when
// nothing does. dlopen blocks on a FIFO and maps segments that reach past
// the end of a file cut short, which kills the process when touched.
std::string WhyNoModule(const std::filesystem::path& file) {
  const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return {};  // dlopen says why, as for any file it can't open
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  const std::optional<ElfW(Ehdr)> header = ElfHeaderOf(fd.Get());
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF object";
  const OwnedFd program(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  const std::optional<ElfW(Ehdr)> own = program.Get() >= 0 ? ElfHeaderOf(program.Get()) : std::nullopt;
  constexpr unsigned char kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
  if (header->e_ident[EI_CLASS] != kOwnClass || (own && (header->e_ident[EI_DATA] != own->e_ident[EI_DATA] ||
                                                          header->e_machine != own->e_machine))) {
    return "an ELF object for another kind of machine";
  }
  if (header->e_type != ET_DYN) return "not a shared object";
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const auto cutShort = [&](std::uint64_t end) {
    return "cut short: it holds " + std::to_string(size) + " bytes of at least " + std::to_string(end);
  };
  const std::uint64_t headersEnd =
      static_cast<std::uint64_t>(header->e_phoff) + std::uint64_t{header->e_phnum} * header->e_phentsize;
  if (header->e_phentsize != sizeof(ElfW(Phdr)) || headersEnd > size) return cutShort(headersEnd);
  for (std::uint16_t index = 0; index < header->e_phnum; ++index) {
    ElfW(Phdr) segment{};
    const auto at = static_cast<off_t>(header->e_phoff + std::uint64_t{index} * sizeof segment);
    if (::pread(fd.Get(), &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment)) {
      return cutShort(headersEnd);
    }
    const std::uint64_t end = static_cast<std::uint64_t>(segment.p_offset) + segment.p_filesz;
    if (segment.p_type == PT_LOAD && end > size) return cutShort(end);
  }
  return {};
}

}  // namespace

void* EntryOfModule(const std::filesystem::path& file, const ModuleKind& kind) {
  if (const std::string why = WhyNoModule(file); !why.empty()) {
    throw RuntimeError(kErrDeviceUnavailable,
                       "can't load " + std::string(kind.loading) + " \"" + file.string() + "\": " + why);
  }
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
