#pragma once
// One 640 x 480 frame of the composing device: R5G6B5 pixels, row-major, the
// top row first.

#include <cstdint>
#include <vector>

namespace vintrel::software_device {

struct Frame {
  static constexpr int kWidth = 640, kHeight = 480;
  std::vector<std::uint16_t> Pixels = std::vector<std::uint16_t>(kWidth * kHeight);
};

}  // namespace vintrel::software_device
