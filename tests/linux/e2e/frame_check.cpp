/*
 * Sorts the pixels of a 640 x 480 shot into counts that tell how much of the saver's frame is
 * there. The top 10 rows and left 10 columns are the band, sorted by colour alone; the rest is
 * compared with the backdrop, stretched to fill it. The backdrop is tried before white, so a white
 * flake over a near-white part of it counts as backdrop.
 */
#include "frame_check.h"

#include <cstdlib>

namespace vintrel::e2e {
namespace {

constexpr int kBand = 10;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// 16-bit colour keeps 5 or 6 bits of each channel.
constexpr int kTolerance = 12;

bool Near(const Rgb& pixel, int red, int green, int blue) {
  return std::abs(pixel.Red - red) <= kTolerance && std::abs(pixel.Green - green) <= kTolerance &&
         std::abs(pixel.Blue - blue) <= kTolerance;
}

bool IsBlack(const Rgb& pixel) { return Near(pixel, 0, 0, 0); }
bool IsWhite(const Rgb& pixel) { return Near(pixel, 255, 255, 255); }

}  // namespace

FrameContents Classify(const Screenshot& shot, const Picture& backdrop) {
  FrameContents contents;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb& pixel = shot.At(x, y);
      if (x < kBand || y < kBand) {
        (IsBlack(pixel) ? contents.BandBlack : IsWhite(pixel) ? contents.BandWhite : contents.BandOther) += 1;
        continue;
      }
      // The picture spans x 10..640 and y 10..480; pixel centres sit on
      // whole coordinates.
      const int u = (x - kBand) * backdrop.Width / (kScreenWidth - kBand);
      // Rounding down keeps the row within the picture: with one 235 high, y = 479 gives 469 * 235
      // / 470 = 234, its last row.
      const int v = (y - kBand) * backdrop.Height / (kScreenHeight - kBand);
      const std::uint32_t texel = backdrop.Argb[static_cast<std::size_t>(v * backdrop.Width + u)];
      const int red = static_cast<int>((texel >> 16U) & 0xFFU);
      const int green = static_cast<int>((texel >> 8U) & 0xFFU);
      const int blue = static_cast<int>(texel & 0xFFU);
      if (Near(pixel, red, green, blue)) {
        ++contents.Backdrop;
      } else if (IsWhite(pixel)) {
        ++contents.White;
      } else {
        ++contents.Other;
      }
    }
  }
  return contents;
}

}  // namespace vintrel::e2e
