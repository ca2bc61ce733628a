#pragma once
// Where the standalone saver's window goes on a screen of several monitors:
// it covers them all, and each monitor shows the whole frame scaled to its
// own size. What a window manager needs to keep it over all of them is here
// too.

#include <array>
#include <vector>

#include "platform/linux/scaling/screen_rect.h"

namespace vintrel::linux_backend {

struct SaverLayout {
  ScreenRect window;  // on the screen; empty when there are no monitors
  // Each monitor's place within the window; empty for one monitor: the
  // whole window shows the frame, whatever size the window ends up.
  std::vector<ScreenRect> outputs;
  // The monitors at the window's top, bottom, left and right edges, by their
  // place in the list (as _NET_WM_FULLSCREEN_MONITORS asks).
  std::array<long, 4> edgeMonitors{};

  friend bool operator==(const SaverLayout&, const SaverLayout&) = default;
};

SaverLayout LayoutOver(const std::vector<ScreenRect>& monitors);

}  // namespace vintrel::linux_backend
