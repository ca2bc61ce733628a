/*
 * Converts a form's measures to pixels and sorts its controls, leaving the description unchanged.
 */
#include "platform/form_geometry.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

double UsableDotsPerInch(double reported) {
  return std::isfinite(reported) && reported >= 1.0 ? reported : kDefaultDotsPerInch;
}

// For example, 100 twips at 96 dpi give 9600 / 1440 = 6.67, so 7 pixels.
int TwipsToPixels(std::int32_t twips, double dotsPerInch) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerInch / kTwipsPerInch));
}

// The pointers refer into the description, which must outlive the result.
std::vector<const ControlDescription*> ControlsInTabOrder(const FormDescription& description) {
  std::vector<const ControlDescription*> ordered;
  ordered.reserve(description.Controls.size());
  for (const ControlDescription& control : description.Controls) {
    ordered.push_back(&control);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ControlDescription* a, const ControlDescription* b) { return a->TabIndex < b->TabIndex; });
  return ordered;
}

}  // namespace vintrel
