/*
 * Turns the stored setting text into a usable flake count.
 */
#include "saver/flake_count_setting.h"

#include <algorithm>

#include "platform/conversions.h"

namespace vintrel {

std::int16_t FlakeCountFromSetting(std::string_view storedText) {
  const auto number = ParseNumber(storedText);
  if (!number) {
    return kDefaultFlakeCount;
  }
  // Rounding comes before the clamp, so 2.5 gives 2 and 40000 gives 32767, which still fits the
  // cast.
  const double rounded = std::clamp(RoundHalfEven(*number), 0.0, static_cast<double>(kMaxFlakeCount));
  return static_cast<std::int16_t>(rounded);
}

}  // namespace vintrel
