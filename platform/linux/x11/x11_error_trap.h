#pragma once
// Keeps X errors from ending the process. Xlib reports errors through a
// single process-wide handler whose default prints and exits; this module
// owns that handler while any trap or watch lives, and errors it has no use
// for go on to the handler that was set before.
//
// A trap takes the errors of one connection, for its owner to read. A watch
// takes the errors, on any connection without a trap, about one window that
// can go away at any moment (a host's): they say that it went.

#include <atomic>

#include <X11/Xlib.h>

namespace vintrel::linux_backend {

class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // The error code of the last error of this connection read so far (0: none),
  // and forgetting it. Errors come in with the events: XSync first to see
  // those of every request sent.
  [[nodiscard]] int LastError() const noexcept { return lastError_; }
  void Forget() noexcept { lastError_ = 0; }

 private:
  friend struct XErrorRouting;

  Display* display_;
  int lastError_ = 0;
  XErrorTrap* next_ = nullptr;  // the traps live in a list: one per connection
};

// One at a time, for a host's window. Errors no trap or watch takes go to
// the handler that was set before.
class XWindowWatch {
 public:
  explicit XWindowWatch(Window window);
  ~XWindowWatch();
  XWindowWatch(const XWindowWatch&) = delete;
  XWindowWatch& operator=(const XWindowWatch&) = delete;

  // The window is gone: an error named it, or its owner saw it go. From
  // then on every error without a trap is passed over: what drew into the
  // window fails after it, and the run is ending.
  void NoteGone() noexcept { gone_.store(true); }
  [[nodiscard]] bool Gone() const noexcept { return gone_.load(); }

 private:
  friend struct XErrorRouting;

  Window window_;
  std::atomic<bool> gone_{false};
};

}  // namespace vintrel::linux_backend
