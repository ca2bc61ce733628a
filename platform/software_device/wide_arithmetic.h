#pragma once
// Exact sums of 64-bit products and their floor quotients. Interpolated
// texture coordinates are such quotients; computing them exactly is what
// makes every drawing path choose the same texel.

#include <cstdint>

namespace vintrel::software_device {

// A signed 128-bit integer in two's complement.
struct WideInt {
  std::uint64_t High = 0;
  std::uint64_t Low = 0;
};

WideInt WideProduct(std::int64_t a, std::int64_t b);
WideInt WideSum(WideInt a, WideInt b);
// floor(n / divisor) for divisor > 0. The quotient must fit in 64 bits.
std::int64_t FloorQuotient(WideInt n, std::int64_t divisor);

// floor(n / divisor) for divisor > 0, in 64 bits.
inline constexpr std::int64_t FloorQuotient(std::int64_t n, std::int64_t divisor) {
  const std::int64_t q = n / divisor;
  return (n % divisor != 0 && n < 0) ? q - 1 : q;
}

// n modulo m in [0, m) for m > 0.
inline constexpr std::int64_t Modulo(std::int64_t n, std::int64_t m) {
  const std::int64_t r = n % m;
  return r < 0 ? r + m : r;
}

}  // namespace vintrel::software_device
