#pragma once
// Point sampling, the one rule for every resize of pixels: each target pixel
// takes the source pixel under its centre.

#include <cstdint>

namespace vintrel {

// The source index under the centre of target pixel `index`, for `target`
// pixels over `source`: floor((index + 1/2) * source / target), in exact
// integer arithmetic. Never decreases as `index` grows.
[[nodiscard]] constexpr std::int32_t SourceIndexUnderCentre(std::int32_t index, std::int32_t target,
                                                            std::int32_t source) noexcept {
  const std::int64_t numerator = (2 * static_cast<std::int64_t>(index) + 1) * source;
  return static_cast<std::int32_t>(numerator / (2 * static_cast<std::int64_t>(target)));
}

}  // namespace vintrel
