#pragma once
// A form's description in a display's terms, the same for every backend's
// dialogs: twips to pixels at the display's resolution, and the controls in
// tab order.

#include <cstdint>
#include <vector>

#include "platform/forms.h"

namespace vintrel {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kDefaultDotsPerInch = 96.0;

// The display's resolution as the platform reports it, or 96 dpi where it
// does not say (GDK answers -1; nothing sensible is below 1 dpi).
[[nodiscard]] double UsableDotsPerInch(double reported);

// Rounded to the nearest pixel (a half away from zero), so that the edges of
// neighbouring controls stay where the description puts them: 15 twips are
// a pixel at 96 dpi.
[[nodiscard]] int TwipsToPixels(std::int32_t twips, double dotsPerInch);

// The controls by tab index; controls of equal index keep the description's
// order.
[[nodiscard]] std::vector<const ControlDescription*> ControlsInTabOrder(const FormDescription& description);

}  // namespace vintrel
