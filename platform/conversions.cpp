#include "platform/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/error.h"

namespace vintrel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a number's first significant digit: 2 for "123e0",
// -2 for "0.0123", 398 for "1" and 400 zeros with "e-2". `mantissa` is
// digits with at most one point, `exponent` an optional sign and digits.
// Saturates far beyond any double's range. Nullopt: the mantissa is zero.
std::optional<std::int64_t> OrderOfMagnitude(std::string_view mantissa, std::string_view exponent) {
  constexpr std::int64_t kFar = 1'000'000'000;
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t order = first < point ? static_cast<std::int64_t>(point - first) - 1
                                     : -static_cast<std::int64_t>(first - point);
  bool negative = false;
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
    negative = exponent.front() == '-';
    exponent.remove_prefix(1);
  }
  std::int64_t power = 0;
  for (const char digit : exponent) {
    power = std::min(power * 10 + (digit - '0'), kFar);
  }
  order += negative ? -power : power;
  return std::clamp(order, -kFar, kFar);
}

std::int16_t ToInt16OrOverflow(double value) {
  const double rounded = RoundHalfEven(value);
  // Rounding comes first, so 32767.4 fits while 32767.5 rounds to 32768 and overflows. The negated
  // test also catches NaN, which fails both comparisons.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    RaiseOverflow();
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Check the shape ourselves: digits, an optional fraction, an optional
  // exponent, and at least one digit in the mantissa.
  std::size_t at = 0;
  std::size_t mantissaDigits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    ++at;
    ++mantissaDigits;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) {
      ++at;
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) {
    return std::nullopt;
  }
  const std::size_t mantissaEnd = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    std::size_t exponentDigits = 0;
    while (at < text.size() && IsDigit(text[at])) {
      ++at;
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  if (at != text.size()) {
    return std::nullopt;
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the number's own order of
    // magnitude tells which, not the exponent's sign alone ("1" and 400
    // zeros with "e-1" is huge).
    const std::string_view exponent =
        mantissaEnd < text.size() ? text.substr(mantissaEnd + 1) : std::string_view();
    const auto order = OrderOfMagnitude(text.substr(0, mantissaEnd), exponent);
    value = order && *order >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction < 0.5) {
    return below;
  }
  if (fraction > 0.5) {
    return below + 1.0;
  }
  // An exact half goes to whichever neighbour is even: 2.5 has 2 below and stays 2, 3.5 has 3
  // below and becomes 4, and -2.5 has -3 below and becomes -2.
  return std::floor(below / 2.0) * 2.0 == below ? below : below + 1.0;
}

std::int16_t CIntFromText(std::string_view text) {
  const auto number = ParseNumber(text);
  if (!number) {
    throw RuntimeError(kErrTypeMismatch);
  }
  return ToInt16OrOverflow(*number);
}

void RaiseOverflow() { throw RuntimeError(kErrOverflow); }

std::string CStr(std::int32_t value) { return std::to_string(value); }

}  // namespace vintrel
