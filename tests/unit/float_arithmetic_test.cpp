// The build's float arithmetic: every operation rounds on its own, as the
// snowfall's 32-bit arithmetic needs, whichever compiler and target.

#include <gtest/gtest.h>

namespace vintrel {
namespace {

float ProductMinus(float a, float b, float c) { return a * b - c; }

TEST(FloatArithmetic, AProductRoundsBeforeTheSumWhetherFoldedOrComputed) {
  // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11 (a tie, to even):
  // taking that away leaves 0, where one fused operation would leave 2^-24.
  constexpr float kFactor = 1.0F + 0x1.0p-12F;
  constexpr float kRoundedSquare = 1.0F + 0x1.0p-11F;
  EXPECT_EQ(ProductMinus(kFactor, kFactor, kRoundedSquare), 0.0F) << "folded by the compiler";
  volatile float hidden = kFactor;  // read at run time, so computed then
  const float factor = hidden;
  EXPECT_EQ(ProductMinus(factor, factor, kRoundedSquare), 0.0F) << "computed at run time";
}

}  // namespace
}  // namespace vintrel
