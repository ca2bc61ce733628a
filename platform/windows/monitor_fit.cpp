/*
 * Fits a frame inside a monitor with its proportions kept and centred, then moves vertex positions
 * to match. FitFrame works out the rectangle and scales, which MapPositions applies to a vertex
 * buffer in place.
 */
#include "platform/windows/monitor_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vintrel::windows_backend {

FrameFit FitFrame(int frameWidth, int frameHeight, int monitorWidth, int monitorHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || monitorWidth <= 0 || monitorHeight <= 0) {
    return FrameFit{0, 0, 0, 0, 0, 0};
  }
  // The smaller ratio wins, so neither side overflows: 640x480 on 1920x1080 gives min(3, 2.25) =
  // 2.25, hence 1440x1080 with Left 240 and Top 0.
  const double scale = std::min(static_cast<double>(monitorWidth) / frameWidth,
                                static_cast<double>(monitorHeight) / frameHeight);
  // The side that fits exactly stays exact; the other is rounded to whole pixels.
  const int width = std::clamp(static_cast<int>(std::lround(frameWidth * scale)), 1, monitorWidth);
  const int height = std::clamp(static_cast<int>(std::lround(frameHeight * scale)), 1, monitorHeight);
  FrameFit fit;
  fit.Left = (monitorWidth - width) / 2;
  fit.Top = (monitorHeight - height) / 2;
  fit.Width = width;
  fit.Height = height;
  // Taken from the rounded size, so the two scales may differ slightly but the frame fills its
  // rectangle exactly.
  fit.ScaleX = static_cast<float>(width) / static_cast<float>(frameWidth);
  fit.ScaleY = static_cast<float>(height) / static_cast<float>(frameHeight);
  return fit;
}

void MapPositions(const FrameFit& fit, std::span<std::byte> vertices, std::size_t stride) {
  // Also keeps out a stride of 0, with which the loop would not advance.
  if (stride < 2 * sizeof(float)) {
    return;
  }
  // X and Y are the first two floats of each vertex; the rest is untouched, and a tail too short
  // for both is skipped.
  for (std::size_t at = 0; at + 2 * sizeof(float) <= vertices.size(); at += stride) {
    float position[2];
    std::memcpy(position, vertices.data() + at, sizeof position);
    position[0] = fit.MapX(position[0]);
    position[1] = fit.MapY(position[1]);
    std::memcpy(vertices.data() + at, position, sizeof position);
  }
}

}  // namespace vintrel::windows_backend
