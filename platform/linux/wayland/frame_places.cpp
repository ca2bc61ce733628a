/*
 * Compares the bounding box of the non-empty outputs with the surface's size to choose between one
 * frame and one per output, and scales rectangles to buffer pixels.
 */
#include "platform/linux/wayland/frame_places.h"

#include <algorithm>
#include <cstdint>

namespace vintrel::linux_backend::wayland {

std::vector<ScreenRect> FramePlaces(int surfaceWidth, int surfaceHeight,
                                    std::span<const ScreenRect> outputs) {
  const ScreenRect whole{0, 0, surfaceWidth, surfaceHeight};
  std::vector<ScreenRect> places;
  int left = 0, top = 0, right = 0, bottom = 0;
  for (const ScreenRect& output : outputs) {
    if (output.Width <= 0 || output.Height <= 0) continue;
    if (places.empty()) {
      left = output.X, top = output.Y, right = output.X + output.Width, bottom = output.Y + output.Height;
    } else {
      left = std::min(left, output.X), top = std::min(top, output.Y);
      right = std::max(right, output.X + output.Width), bottom = std::max(bottom, output.Y + output.Height);
    }
    places.push_back(output);
  }
  // One output, or a surface that isn't the layout's size: one frame.
  if (places.size() < 2 || right - left != surfaceWidth || bottom - top != surfaceHeight) {
    return {whole};
  }
  // The layout may start anywhere: outputs at x -1920 and 0 move to 0 and 1920.
  for (ScreenRect& place : places) {
    place.X -= left;
    place.Y -= top;
  }
  return places;
}

ScreenRect ToBufferPixels(ScreenRect logical, int scale120) {
  const auto pixel = [scale120](int coordinate) {
    // Adding half the divisor rounds non-negative coordinates to nearest: at scale 180, 5 gives
    // 960 / 120 = 8.
    return static_cast<int>((std::int64_t{coordinate} * scale120 + 60) / 120);
  };
  // Edges are rounded, not sizes: at scale 180, x 1 and width 1 give edges 2 and 3; a width
  // rounded alone would be 2.
  const int x0 = pixel(logical.X), y0 = pixel(logical.Y);
  return ScreenRect{x0, y0, pixel(logical.X + logical.Width) - x0, pixel(logical.Y + logical.Height) - y0};
}

}  // namespace vintrel::linux_backend::wayland
