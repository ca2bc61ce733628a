#pragma once
// How the X server is told to scale the frame so that it shows exactly what
// the saver's own rule gives (each pixel takes the frame pixel under its
// centre, platform/point_sampling.h). RENDER's nearest filter takes, for
// target pixel j of a composite, the source pixel floor((F * j + F/2 + t - 1)
// / 65536), with the scale F and the offset t in 16.16 fixed point: F can't
// be 640/1440 exactly, so the offset is chosen where the error never reaches
// a pixel's edge, and where no one offset serves the whole width (a few odd
// sizes), the width is cut into spans with an offset each.

#include <cstdint>
#include <vector>

namespace vintrel::linux_backend {

struct NearestSpan {
  int start = 0;            // the span's first target pixel, from the picture's edge
  int length = 0;           // in target pixels
  std::int32_t offset = 0;  // t, 16.16 fixed point
};

// One axis of a picture `target` pixels long showing `source` pixels.
struct NearestAxis {
  std::int32_t scale = 0;  // F, 16.16 fixed point
  std::vector<NearestSpan> spans;
  // Per source pixel, the first target pixel showing it or a later one;
  // one more entry for the end.
  std::vector<int> firstShowing;
};

NearestAxis PlanNearestAxis(int target, int source);

// The source pixel that RENDER's nearest filter takes for target pixel j of
// a span: what the X server's renderer (pixman) computes.
[[nodiscard]] constexpr int NearestSourceIndex(std::int32_t scale, std::int32_t offset, int j) noexcept {
  const std::int64_t half = (std::int64_t{scale} * 0x8000 + 0x8000) >> 16;
  const std::int64_t at = std::int64_t{scale} * j + half + offset;
  return static_cast<int>((at - 1) >> 16);
}

}  // namespace vintrel::linux_backend
