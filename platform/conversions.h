#pragma once
// Number and text conversions of the runtime layer.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// A decimal number with optional sign, fraction and exponent, surrounded by
// optional blanks. Anything else gives no value.
std::optional<double> ParseNumber(std::string_view text);

// Round to the nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

// Text to 16-bit signed integer: raises "Type mismatch" (13) for text that is
// no number and "Overflow" (6) for a result outside -32768..32767.
std::int16_t CIntFromText(std::string_view text);

[[noreturn]] void RaiseOverflow();

// 32-bit float to 16-bit signed integer, half to even; raises "Overflow" (6).
// Inline: the snowfall calls it once per flake and frame.
inline std::int16_t CIntFromSingle(float value) {
  if (!(std::fabs(value) < 65536.0F)) {
    RaiseOverflow();  // NaN lands here too
  }
  // Adding and taking away 1.5 * 2^23 leaves the nearest whole number, a half
  // going to the even one.
  constexpr float kRoundingShift = 12582912.0F;
  const float rounded = (value + kRoundingShift) - kRoundingShift;
  if (rounded < -32768.0F || rounded > 32767.0F) {
    RaiseOverflow();
  }
  return static_cast<std::int16_t>(rounded);
}

// The largest whole number not above the argument, as a 32-bit float.
inline float Int(float value) { return std::floor(value); }

// Decimal text of a 32-bit signed integer: a minus sign for negative values,
// no leading blank.
std::string CStr(std::int32_t value);

// Colour from red, green, blue (0..255 each): red + 256*green + 65536*blue.
constexpr std::uint32_t RGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return static_cast<std::uint32_t>(red) + 256U * static_cast<std::uint32_t>(green) +
         65536U * static_cast<std::uint32_t>(blue);
}

}  // namespace vintrel
