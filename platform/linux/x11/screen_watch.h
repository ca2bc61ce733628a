#pragma once
// Tells when the X screen's size or its monitors changed (RandR: a monitor
// plugged in or gone, a mode changed, `xrandr --fb`), on a connection of its
// own, so that nothing the windows' connection selects or misses is in the way.

#include <memory>

namespace vintrel::linux_backend {

class ScreenWatch {
 public:
  ScreenWatch();  // $DISPLAY; a watch that never tells when there is none
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Whether the screen changed since the last call; asks the server nothing.
  [[nodiscard]] bool Changed();

 private:
  struct Connection;  // Xlib's, kept out of this header
  std::unique_ptr<Connection> x_;
};

}  // namespace vintrel::linux_backend
