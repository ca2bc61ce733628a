#pragma once
// What tells the kinds of picture file apart: their first bytes, whatever
// the file's name.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace vintrel {

inline constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[nodiscard]] inline bool StartsAsPng(std::span<const std::uint8_t> head) {
  return head.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin());
}
[[nodiscard]] inline bool StartsAsBmp(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

}  // namespace vintrel
