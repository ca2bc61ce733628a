/*
 * Compares a frame with an earlier one tile by tile and turns the tiles that differ into
 * rectangles. Find marks the tiles the candidates touch, then walks the grid row by row, joins
 * neighbouring differing tiles into runs, and lets a run extend a rectangle from the row above
 * when both edges match. The marks and open lists are members reused between calls, so one object
 * can't serve two calls at once.
 */
#include "platform/linux/x11/frame_difference.h"

#include <algorithm>
#include <cstring>

namespace vintrel::linux_backend {

using software_device::Frame;
using software_device::FrameRect;

// The frame must be a whole number of tiles each way, or these divisions would drop its last
// pixels: 640 x 480 in 8 x 4 tiles gives 80 columns and 120 rows.
FrameDifference::FrameDifference(Tiles tiles)
    : tileWidth_(tiles == Tiles::EightByFour ? 8 : 4),
      tileHeight_(tiles == Tiles::EightByFour ? 4 : 2),
      columns_(Frame::kWidth / tileWidth_),
      rows_(Frame::kHeight / tileHeight_),
      marked_(static_cast<std::size_t>(columns_ * rows_)) {}

void FrameDifference::Find(const Frame& now, const std::uint16_t* before, std::size_t beforePitch,
                           std::span<const FrameRect> candidates, std::vector<FrameRect>& differing) {
  std::fill(marked_.begin(), marked_.end(), std::uint8_t{0});
  for (const FrameRect& rect : candidates) {
    // Bounds are half-open, the start rounded down and the end up: X0 = 5 and X1 = 17 with 8-pixel
    // tiles mark columns 0 to 2, pixels 0 to 23.
    const int c0 = std::clamp(rect.X0, 0, Frame::kWidth) / tileWidth_;
    const int c1 = (std::clamp(rect.X1, 0, Frame::kWidth) + tileWidth_ - 1) / tileWidth_;
    const int r0 = std::clamp(rect.Y0, 0, Frame::kHeight) / tileHeight_;
    const int r1 = (std::clamp(rect.Y1, 0, Frame::kHeight) + tileHeight_ - 1) / tileHeight_;
    for (int row = r0; row < r1; ++row) {
      std::fill_n(marked_.begin() + row * columns_ + c0, std::max(c1 - c0, 0), std::uint8_t{1});
    }
  }
  // Emptied so that rectangles already in the caller's list are never extended.
  open_.clear();
  for (int row = 0; row < rows_; ++row) {
    const int y0 = row * tileHeight_, y1 = std::min(y0 + tileHeight_, Frame::kHeight);
    const std::uint8_t* marks = marked_.data() + row * columns_;
    // A tile's row is one or two 64-bit words of pixels: compared as such,
    // with no call for each.
    const std::size_t words = static_cast<std::size_t>(tileWidth_) / 4;
    const auto differs = [&](int column) {
      if (marks[column] == 0) return false;
      const std::size_t x = static_cast<std::size_t>(column) * static_cast<std::size_t>(tileWidth_);
      for (int y = y0; y < y1; ++y) {
        const auto line = static_cast<std::size_t>(y);
        const std::uint16_t* a = &now.Pixels[line * Frame::kWidth + x];
        const std::uint16_t* b = before + line * beforePitch + x;
        for (std::size_t word = 0; word < words; ++word) {
          std::uint64_t left = 0, right = 0;
          std::memcpy(&left, a + 4 * word, sizeof left);
          std::memcpy(&right, b + 4 * word, sizeof right);
          if (left != right) return true;
        }
      }
      return false;
    };
    nowOpen_.clear();
    std::size_t above = 0;  // the next of the last row's rectangles, left to right
    for (int column = 0; column < columns_;) {
      if (!differs(column)) {
        ++column;
        continue;
      }
      const int first = column++;
      while (column < columns_ && differs(column)) ++column;
      const int x0 = first * tileWidth_, x1 = column * tileWidth_;
      while (above < open_.size() && differing[open_[above]].X0 < x0) ++above;
      if (above < open_.size() && differing[open_[above]].X0 == x0 && differing[open_[above]].X1 == x1) {
        differing[open_[above]].Y1 = y1;  // the same run as the row above
        nowOpen_.push_back(open_[above]);
      } else {
        // An index, not a pointer, because push_back may move the rectangles.
        nowOpen_.push_back(differing.size());
        differing.push_back({x0, y0, x1, y1});
      }
    }
    // A rectangle this row did not continue drops out here, so a later run with the same edges
    // starts a new one.
    std::swap(open_, nowOpen_);
  }
}

}  // namespace vintrel::linux_backend
