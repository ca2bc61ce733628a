#pragma once
// Where a frame goes on a screen of another size: scaled to fit with its
// aspect kept, centred, black bars on the remaining sides.

namespace vintrel::linux_backend {

struct ScreenRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The largest rectangle of the frame's aspect inside the output, centred.
// An empty output gives an empty rectangle.
ScreenRect FitKeepingAspect(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

}  // namespace vintrel::linux_backend
