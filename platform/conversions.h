#pragma once
// Number and text conversions of the runtime layer.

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

// 32-bit float to 16-bit signed integer, half to even; raises "Overflow" (6).
std::int16_t CIntFromSingle(float value);

// The largest whole number not above the argument, as a 32-bit float.
float Int(float value);

// Decimal text of a 32-bit signed integer: a minus sign for negative values,
// no leading blank.
std::string CStr(std::int32_t value);

// Colour from red, green, blue (0..255 each): red + 256*green + 65536*blue.
std::uint32_t RGB(std::int32_t red, std::int32_t green, std::int32_t blue);

}  // namespace vintrel
