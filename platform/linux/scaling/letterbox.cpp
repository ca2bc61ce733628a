#include "platform/linux/scaling/letterbox.h"

#include <cstdint>

namespace vintrel::linux_backend {

ScreenRect FitKeepingAspect(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) {
    return {};
  }
  // Compare outputWidth/frameWidth with outputHeight/frameHeight in whole
  // numbers; 64 bits keep the products exact.
  const std::int64_t widthLimited = std::int64_t{outputWidth} * frameHeight;
  const std::int64_t heightLimited = std::int64_t{outputHeight} * frameWidth;
  int width = outputWidth;
  int height = outputHeight;
  if (widthLimited <= heightLimited) {
    height = static_cast<int>(widthLimited / frameWidth);  // bars above and below
  } else {
    width = static_cast<int>(heightLimited / frameHeight);  // bars left and right
  }
  return ScreenRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

}  // namespace vintrel::linux_backend
