#include "platform/linux/gtk/dialog_geometry.h"

#include <cmath>

namespace vintrel::linux_backend {

double DisplayScale(double dotsPerInch) {
  // GDK answers -1 when no resolution is set; nothing sensible is below 1 dpi.
  return std::isfinite(dotsPerInch) && dotsPerInch >= 1.0 ? dotsPerInch / 96.0 : 1.0;
}

int TwipsToPixels(std::int32_t twips, double displayScale) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixelAt96Dpi * displayScale));
}

}  // namespace vintrel::linux_backend
