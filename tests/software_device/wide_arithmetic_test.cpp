// Exact 128-bit sums of products and floor quotients, against the compiler's
// own 128-bit integers.
#include "platform/software_device/wide_arithmetic.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace vintrel::software_device {
namespace {

// __extension__ stops pedantic warnings about this non-standard type.
__extension__ using Int128 = __int128;

// Division truncates towards zero, so an inexact negative quotient is one too high: -7 / 2 gives
// -3 and is lowered to -4. This holds for a positive d only.
std::int64_t Reference(Int128 n, std::int64_t d) {
  Int128 q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<std::int64_t>(q);
}

TEST(WideArithmetic, FloorQuotientOfSumsOfProducts) {
  std::mt19937_64 random(99);
  const std::int64_t edges[] = {0, 1, -1, 255, -256, (1LL << 51), -(1LL << 51), (1LL << 33) + 7, -(1LL << 33) - 7,
                                std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
  // One draw in four is an edge value, which may exceed the bits asked for. The others have a
  // magnitude below 2 to the power of bits, so bits must be from 1 to 64.
  auto pick = [&](int bits) {
    if (random() % 4 == 0) return edges[random() % std::size(edges)];
    const auto magnitude = static_cast<std::int64_t>(random() >> (64 - bits));
    return random() % 2 == 0 ? magnitude : -magnitude;
  };
  for (int k = 0; k < 200000; ++k) {
    const std::int64_t w0 = pick(52), w1 = pick(52), w2 = pick(52);
    const std::int64_t u0 = pick(34), u1 = pick(34), u2 = pick(34);
    std::int64_t divisor = pick(52);
    // FloorQuotient is tried with positive divisors only; 0 becomes 1 and negatives are flipped.
    if (divisor <= 0) divisor = divisor == 0 ? 1 : -divisor;
    // Each product stays within about 103 bits, so the reference sum cannot overflow 128.
    const Int128 exact = Int128(w0) * u0 + Int128(w1) * u1 + Int128(w2) * u2;
    const Int128 quotient = exact / divisor;
    // Half the 64-bit range leaves room for the step down to the floor.
    if (quotient > std::numeric_limits<std::int64_t>::max() / 2 || quotient < std::numeric_limits<std::int64_t>::min() / 2) {
      continue;  // the caller never asks for a quotient that does not fit
    }
    WideInt sum = WideSum(WideSum(WideProduct(w0, u0), WideProduct(w1, u1)), WideProduct(w2, u2));
    ASSERT_EQ(FloorQuotient(sum, divisor), Reference(exact, divisor))
        << w0 << "*" << u0 << " + " << w1 << "*" << u1 << " + " << w2 << "*" << u2 << " / " << divisor;
  }
}

TEST(WideArithmetic, NarrowFloorQuotientAndModulo) {
  const struct {
    std::int64_t N, D, Quotient, Remainder;
  } cases[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {-1, 640, -1, 639}, {639, 640, 0, 639}};
  // The remainder is never negative: -1 = -1 * 640 + 639.
  for (const auto& c : cases) {
    EXPECT_EQ(FloorQuotient(c.N, c.D), c.Quotient) << c.N << " / " << c.D;
    EXPECT_EQ(Modulo(c.N, c.D), c.Remainder) << c.N << " mod " << c.D;
  }
}

}  // namespace
}  // namespace vintrel::software_device
