#pragma once
// Twips of a form's description to pixels of the display.

#include <cstdint>

namespace vintrel::linux_backend {

inline constexpr double kTwipsPerPixelAt96Dpi = 15.0;

// How much larger than 96 dpi the display is; 1 when it does not say.
[[nodiscard]] double DisplayScale(double dotsPerInch);

// Rounded to the nearest pixel, so that the edges of neighbouring controls
// stay where the description puts them.
[[nodiscard]] int TwipsToPixels(std::int32_t twips, double displayScale);

}  // namespace vintrel::linux_backend
