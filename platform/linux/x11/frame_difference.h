#pragma once
// Where a frame differs from the one the X server holds, in small tiles. The
// device tells where a frame may have changed, often all of it (a frame of
// thousands of flakes is told as one rectangle), while a few pixels in a
// hundred really change: the server is sent, and scales, only tiles that do.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class FrameDifference {
 public:
  // Small enough to follow a flake, large enough that the server is not
  // handed a rectangle for every pixel.
  static constexpr int kTileWidth = 8, kTileHeight = 4;

  // Appends to `differing` rectangles covering every pixel inside
  // `candidates` where `now` differs from `before` (a frame's pixels, rows
  // `beforePitch` pixels apart), whole tiles each, neighbours in a row as
  // one, and rows of the same run as one.
  void Find(const software_device::Frame& now, const std::uint16_t* before, std::size_t beforePitch,
            std::span<const software_device::FrameRect> candidates,
            std::vector<software_device::FrameRect>& differing);

 private:
  static constexpr int kColumns = software_device::Frame::kWidth / kTileWidth;
  static constexpr int kRows = (software_device::Frame::kHeight + kTileHeight - 1) / kTileHeight;
  std::vector<std::uint8_t> marked_ = std::vector<std::uint8_t>(kColumns * kRows);
  std::vector<std::size_t> open_, nowOpen_;  // of `differing`: rectangles the last row may extend
};

}  // namespace vintrel::linux_backend
