#pragma once
// The file under the settings store: where it really is, reading it whole,
// keeping a file that can't be used aside, and replacing it atomically.
// Failures raise the runtime's 75 "Path/File access error" naming the file
// and the system's reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend {

// The most a settings file may hold: far more than any value typed into a
// one-line box, far less than would weigh on a process that reads it.
inline constexpr std::uint64_t kMostSettingsFileBytes = 1U << 20U;  // 1 MB

// Raises 75: "Path/File access error: can't <what> "<file>": <reason>".
[[noreturn]] void RaiseAccessError(const std::filesystem::path& file, std::string_view what, std::string_view reason);

// The file a chain of symbolic links at `file` ends at, the path itself
// when it is no link. A link whose target is not there yet still names it.
[[nodiscard]] std::filesystem::path FollowLinks(const std::filesystem::path& file);

struct FileContents {
  enum class State { Missing, Read, TooLarge, Unreadable };
  State Outcome = State::Missing;
  std::string Bytes;   // Read: every byte of the file
  std::string Reason;  // Unreadable: why, in the system's words
};

// A folder, device or pipe is Unreadable without being opened; a file of
// more than kMostSettingsFileBytes is TooLarge, and no more of it is read
// than one byte past that.
[[nodiscard]] FileContents ReadWholeFile(const std::filesystem::path& file);

// Moves `file` to "<file>.bad", or "<file>.bad.2", ".bad.3", ... whichever
// is free: no earlier copy is ever replaced. Returns where it went; nothing
// when `file` is gone already (another save moved it aside first).
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file);

// Holds the folder of `file` for one save at a time among the processes
// that save there: the next waits until this one's file is in place, so it
// reads what this one wrote. Where the file system takes no lock, saves go
// on without one.
class SaveLock {
 public:
  explicit SaveLock(const std::filesystem::path& file);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  OwnedFd folder_;  // open while the lock is held
};

// Replaces `file` with `bytes`: written to a temporary file of ours beside
// it, flushed to the disk, renamed over it, and the folder flushed, so that
// a crash or a full disk leaves the old file or the new, never part of one.
// The temporary files of earlier saves whose process is gone are removed
// first. An existing file keeps its permissions; a new one gets 0666 less
// the umask. More than kMostSettingsFileBytes is refused (75), as it could
// not be read again.
void ReplaceAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace vintrel::linux_backend
