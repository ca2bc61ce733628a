#pragma once
// One watcher a session: a lock on a file of the user's runtime folder
// ($XDG_RUNTIME_DIR, else a folder of the user's own under /tmp) named for
// the session's display. The lock goes with the process however it ends, so
// a watcher that was killed leaves nothing that refuses the next one.

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::idle {

// The display a session is known by: "wayland-<name>" for $WAYLAND_DISPLAY,
// else "x11-<display>" for $DISPLAY without its screen (":1.0" and "unix:1"
// are ":1"); empty when neither is set. Fit for a file name.
std::string SessionKey(const char* waylandDisplay, const char* x11Display);

class WatcherLock {
 public:
  enum class Outcome { Taken, HeldByAnother, Unavailable };

  // Tries to take the lock of `session` in `folder` (empty: the runtime
  // folder as above).
  WatcherLock(std::string_view session, std::string folder = {});

  [[nodiscard]] Outcome Result() const noexcept { return outcome_; }
  // The lock file, and for Unavailable why it can't be had.
  [[nodiscard]] const std::string& File() const noexcept { return file_; }
  [[nodiscard]] const std::string& Why() const noexcept { return why_; }

 private:
  OwnedFd lock_;
  Outcome outcome_ = Outcome::Unavailable;
  std::string file_;
  std::string why_;
};

}  // namespace vintrel::linux_backend::idle
