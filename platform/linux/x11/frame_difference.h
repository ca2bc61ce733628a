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
  // The tiles a frame is compared in: each should cover some 160 pixels of
  // the screen, small enough to follow a flake, large enough that the
  // server is not handed a rectangle for every few pixels (each costs it
  // more than scaling those pixels). 8 x 4 for a frame shown less than three
  // times its size, 4 x 2 for a larger one.
  enum class Tiles { EightByFour, FourByTwo };
  static Tiles TilesForScale(int shownWidth) {
    return shownWidth < 3 * software_device::Frame::kWidth ? Tiles::EightByFour : Tiles::FourByTwo;
  }

  explicit FrameDifference(Tiles tiles = Tiles::EightByFour);

  // Appends to `differing` rectangles covering every pixel inside
  // `candidates` where `now` differs from `before` (a frame's pixels, rows
  // `beforePitch` pixels apart), whole tiles each, neighbours in a row as
  // one, and rows of the same run as one.
  void Find(const software_device::Frame& now, const std::uint16_t* before, std::size_t beforePitch,
            std::span<const software_device::FrameRect> candidates,
            std::vector<software_device::FrameRect>& differing);

 private:
  int tileWidth_, tileHeight_;
  int columns_, rows_;
  std::vector<std::uint8_t> marked_;
  std::vector<std::size_t> open_, nowOpen_;  // of `differing`: rectangles the last row may extend
};

}  // namespace vintrel::linux_backend
