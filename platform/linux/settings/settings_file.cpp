#include "platform/linux/settings/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/error.h"

namespace vintrel::linux_backend {
namespace {

// Linux gives up on a chain of links after as many.
constexpr int kMostLinks = 40;
constexpr int kMostBadCopies = 1000;
constexpr std::string_view kTemporaryMark = ".saving-";

[[noreturn]] void RaiseSystemError(const std::filesystem::path& file, std::string_view what, int error) {
  RaiseAccessError(file, what, std::strerror(error));
}


// "<name>.saving-<pid>": a temporary file of ours, by the process that wrote it.
std::filesystem::path TemporaryFor(const std::filesystem::path& file, pid_t process) {
  std::filesystem::path temporary = file;
  temporary += std::string(kTemporaryMark) + std::to_string(process);
  return temporary;
}

// The temporary files beside `file` that no live process of ours is
// writing: left by a save that was killed. A process that still runs keeps
// its own.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    pid_t process = 0;
    const char* digits = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    if (const auto [stop, problem] = std::from_chars(digits, end, process); problem != std::errc() || stop != end) {
      continue;  // not a name of ours
    }
    if (process == ::getpid() || (::kill(process, 0) != 0 && errno == ESRCH)) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

enum class Move { Done, Taken, Gone };

// Moves without replacing what is there: Taken when `to` exists, Gone when
// `from` does not any more.
Move MoveUnlessTaken(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Move::Done;
  }
  if (errno == EEXIST) {
    return Move::Taken;
  }
  if (errno == ENOENT) {
    return Move::Gone;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    RaiseSystemError(from, "move aside the unusable", errno);
  }
  // A file system without it: a second name, then the first one gone, is as safe.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) {
      return Move::Taken;
    }
    if (errno == ENOENT) {
      return Move::Gone;
    }
    RaiseSystemError(from, "move aside the unusable", errno);
  }
  ::unlink(from.c_str());
  return Move::Done;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseSystemError(file, "write", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void RaiseAccessError(const std::filesystem::path& file, std::string_view what, std::string_view reason) {
  throw RuntimeError(kErrPathFileAccess,
                     "can't " + std::string(what) + " \"" + file.string() + "\": " + std::string(reason));
}

std::filesystem::path FollowLinks(const std::filesystem::path& file) {
  std::filesystem::path at = file;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(at, error)) {
      return at;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) {
      RaiseAccessError(at, "follow the link", error.message());
    }
    // A relative target is relative to the link's folder, as the system reads it.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  RaiseSystemError(file, "follow the link", ELOOP);
}

FileContents ReadWholeFile(const std::filesystem::path& file) {
  FileContents contents;
  const auto unreadable = [&](int error) {
    contents.Outcome = FileContents::State::Unreadable;
    contents.Reason = std::strerror(error);
    return contents;
  };
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    // No file, or a file where a folder on the way should be: nothing can
    // have been stored there.
    return errno == ENOENT || errno == ENOTDIR ? contents : unreadable(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    contents.Outcome = FileContents::State::Unreadable;
    contents.Reason = "not a regular file";
    return contents;
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMostSettingsFileBytes) {
    contents.Outcome = FileContents::State::TooLarge;
    return contents;
  }
  const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) {
    if (errno == ENOENT) {
      return contents;
    }
    return unreadable(errno);
  }
  // One byte past the limit tells a file that grew since it was looked at.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t done = 0;
  while (done <= kMostSettingsFileBytes) {
    if (done == bytes.size()) {
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMostSettingsFileBytes + 1));
    }
    const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return unreadable(errno);
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  if (done > kMostSettingsFileBytes) {
    contents.Outcome = FileContents::State::TooLarge;
    return contents;
  }
  bytes.resize(done);
  contents.Outcome = FileContents::State::Read;
  contents.Bytes = std::move(bytes);
  return contents;
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
  for (int copy = 1; copy <= kMostBadCopies; ++copy) {
    std::filesystem::path aside = file;
    aside += copy == 1 ? std::string(".bad") : ".bad." + std::to_string(copy);
    switch (MoveUnlessTaken(file, aside)) {
      case Move::Done: return aside;
      case Move::Gone: return std::nullopt;
      case Move::Taken: break;
    }
  }
  RaiseAccessError(file, "move aside the unusable", "every name for a copy is taken");
}

SaveLock::SaveLock(const std::filesystem::path& file)
    : folder_(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (folder_.Get() < 0) {
    return;  // the save itself will say why the folder can't be had
  }
  while (::flock(folder_.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
}

SaveLock::~SaveLock() = default;  // closing the folder lets the lock go

void ReplaceAtomically(const std::filesystem::path& file, std::string_view bytes) {
  if (bytes.size() > kMostSettingsFileBytes) {
    RaiseAccessError(file, "write", std::to_string(bytes.size()) + " bytes, more than the " +
                                        std::to_string(kMostSettingsFileBytes) + " a settings file may hold");
  }
  RemoveStaleTemporaries(file);

  struct stat existing {};
  const bool exists = ::stat(file.c_str(), &existing) == 0;
  const std::filesystem::path temporary = TemporaryFor(file, ::getpid());
  OwnedFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.Get() < 0) {
    RaiseSystemError(file, "write", errno);
  }
  try {
    if (exists && ::fchmod(fd.Get(), existing.st_mode & 07777) != 0) {
      RaiseSystemError(file, "write", errno);
    }
    WriteAll(fd.Get(), bytes, file);
    if (::fsync(fd.Get()) != 0 || fd.Close() != 0) {
      RaiseSystemError(file, "write", errno);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
      RaiseSystemError(file, "write", errno);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename itself is on the disk once the folder is.
  const OwnedFd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) {
    ::fsync(folder.Get());
  }
}

}  // namespace vintrel::linux_backend
