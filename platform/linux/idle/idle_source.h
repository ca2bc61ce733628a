#pragma once
// What the idle watcher hears from the session: the user went idle (no
// input for the idle time, where nothing holds idleness off), and the user
// is back. Each session has its source (GNOME's idle monitor on the session
// bus, a Wayland compositor's idle protocol, the X server's screen-saver
// timer); the watcher's loop waits on every source's descriptor at once and
// has each read what came.

#include <stdexcept>
#include <string>

namespace vintrel::linux_backend::idle {

class IdleListener {
 public:
  virtual ~IdleListener() = default;
  // The idle time has passed with no input, and the session reports no
  // inhibitor its source honours.
  virtual void UserIdle() = 0;
  // Input, after UserIdle.
  virtual void UserActive() = 0;
};

class IdleSource {
 public:
  IdleSource() = default;
  IdleSource(const IdleSource&) = delete;
  IdleSource& operator=(const IdleSource&) = delete;
  virtual ~IdleSource() = default;

  // Readable when the source has something to read; -1 when it has none of
  // its own (it hears through the session bus).
  [[nodiscard]] virtual int Descriptor() const = 0;
  // Sends what is queued, before the loop waits.
  virtual void BeforeWait() = 0;
  // Reads and handles what came, telling the listener. Throws
  // IdleWatchFailure (kStatusSessionLost) when the display went.
  virtual void Dispatch() = 0;
  // What it watches, as the watcher's first line names it.
  [[nodiscard]] virtual std::string Name() const = 0;
};

// The watcher's exit statuses besides 0 (a normal end) and 1 (a failure
// nothing else names).
inline constexpr int kStatusBadRequest = 2;   // a bad idle time or command line
inline constexpr int kStatusSessionLost = 3;  // no display, no idle source, or it went
inline constexpr int kStatusAnotherWatcher = 4;

// Why the watcher ends, in one line, with its status. Crosses from the X11
// module into the program, hence visible.
class [[gnu::visibility("default")]] IdleWatchFailure : public std::runtime_error {
 public:
  IdleWatchFailure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  [[nodiscard]] int ExitStatus() const noexcept { return status_; }

 private:
  int status_;
};

}  // namespace vintrel::linux_backend::idle
