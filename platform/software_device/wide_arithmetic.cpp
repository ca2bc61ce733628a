/*
 * Multiplies as unsigned magnitudes and puts the sign back afterwards; sums are plain two's
 * complement, and the division works on the magnitude again before rounding down.
 */
#include "platform/software_device/wide_arithmetic.h"

namespace vintrel::software_device {
namespace {

constexpr std::uint64_t kLow32 = 0xFFFFFFFFULL;

WideInt Negate(WideInt value) {
  const std::uint64_t low = ~value.Low + 1U;
  // The added one carries into the high word only when the low word was zero: {1, 0} becomes {all
  // ones, 0}.
  const std::uint64_t high = ~value.High + (low == 0 ? 1U : 0U);
  return {high, low};
}

bool IsNegative(WideInt value) { return (value.High >> 63U) != 0; }

std::uint64_t Magnitude(std::int64_t value) {
  // Negated as unsigned, so INT64_MIN gives 2^63 without signed overflow.
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1U : static_cast<std::uint64_t>(value);
}

WideInt UnsignedProduct(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & kLow32, aHigh = a >> 32U;
  const std::uint64_t bLow = b & kLow32, bHigh = b >> 32U;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // Three terms below 2^32 can't overflow here; what exceeds 32 bits is the carry into the high
  // word.
  const std::uint64_t middle = (lowLow >> 32U) + (lowHigh & kLow32) + (highLow & kLow32);
  return {highHigh + (lowHigh >> 32U) + (highLow >> 32U) + (middle >> 32U), (middle << 32U) | (lowLow & kLow32)};
}

}  // namespace

WideInt WideProduct(std::int64_t a, std::int64_t b) {
  const WideInt product = UnsignedProduct(Magnitude(a), Magnitude(b));
  return ((a < 0) != (b < 0)) ? Negate(product) : product;
}

WideInt WideSum(WideInt a, WideInt b) {
  const std::uint64_t low = a.Low + b.Low;
  // An unsigned sum that wrapped is smaller than either operand, which shows the carry.
  return {a.High + b.High + (low < a.Low ? 1U : 0U), low};
}

std::int64_t FloorQuotient(WideInt n, std::int64_t divisor) {
  const bool negative = IsNegative(n);
  const WideInt magnitude = negative ? Negate(n) : n;
  const auto d = static_cast<std::uint64_t>(divisor);
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  if (magnitude.High == 0) {
    quotient = magnitude.Low / d;
    remainder = magnitude.Low % d;
  } else {
    // Long division; the high word's own quotient is zero when the result fits.
    remainder = magnitude.High % d;
    for (int bit = 63; bit >= 0; --bit) {
      // The remainder is below d, and d below 2^63, so the shift loses no bit.
      remainder = (remainder << 1U) | ((magnitude.Low >> static_cast<unsigned>(bit)) & 1U);
      quotient <<= 1U;
      if (remainder >= d) {
        remainder -= d;
        quotient |= 1U;
      }
    }
  }
  if (!negative) {
    return static_cast<std::int64_t>(quotient);
  }
  // Dividing the magnitude rounds towards zero, so a remainder takes one more off: -7 / 2 has
  // quotient 3, remainder 1 and gives -4.
  return -static_cast<std::int64_t>(quotient) - (remainder != 0 ? 1 : 0);
}

}  // namespace vintrel::software_device
