#pragma once
// The file under the settings store: where it really is, reading it whole,
// keeping a file that can't be used aside, and replacing it atomically.
// Failures raise the runtime's 75 "Path/File access error" naming the file
// and the reason.

#include <filesystem>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

// The file a chain of symbolic links at `file` ends at, the path itself
// when it is no link. A link whose target is not there yet still names it.
[[nodiscard]] std::filesystem::path FollowLinks(const std::filesystem::path& file);

struct FileContents {
  enum class State { Missing, Read, Unreadable };
  State Outcome = State::Missing;
  std::string Bytes;   // Read: every byte of the file
  std::string Reason;  // Unreadable: why, in words
};

// A folder, device or pipe is Unreadable without being opened.
[[nodiscard]] FileContents ReadWholeFile(const std::filesystem::path& file);

// Moves `file` to "<file>.bad", or "<file>.bad.2", ".bad.3", ... whichever
// is free: no earlier copy is ever replaced. Returns where it went.
std::filesystem::path MoveAside(const std::filesystem::path& file);

// Replaces `file` with `bytes`: written to a temporary file of ours beside
// it, flushed to the disk, renamed over it, and the folder flushed, so that
// a crash or a full disk leaves the old file or the new, never part of one.
// The temporary files of earlier saves whose process is gone are removed
// first. An existing file keeps its permissions; a new one gets 0666 less
// the umask.
void ReplaceAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace vintrel::linux_backend
