#pragma once
// Tells when the X screen's size or its monitors changed (RandR: a monitor
// plugged in or gone, a mode changed, `xrandr --fb`), on a connection of its
// own, so that nothing the windowing library selects or misses is in the way.

#include <memory>

struct _XDisplay;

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
  struct DisplayCloser {
    void operator()(_XDisplay* display) const noexcept;
  };
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
  int randrEvent_ = -1;
};

}  // namespace vintrel::linux_backend
