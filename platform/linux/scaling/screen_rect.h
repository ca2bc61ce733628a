#pragma once
// A rectangle of a screen, a window or a buffer, in its pixels: an output's
// place, the frame's fit on it, a part redrawn.

namespace vintrel::linux_backend {

struct ScreenRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace vintrel::linux_backend
