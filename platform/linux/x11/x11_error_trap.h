#pragma once
// Keeps X errors of one connection from ending the process. Xlib reports
// errors through a single process-wide handler whose default prints and
// exits; while a trap lives, errors of its connection are noted for it to
// read, and errors of any other connection go on to the handler that was set
// before.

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
  static int Handle(Display* display, XErrorEvent* error);

  Display* display_;
  int lastError_ = 0;
  XErrorTrap* next_ = nullptr;  // the traps live in a list: one per connection
};

}  // namespace vintrel::linux_backend
