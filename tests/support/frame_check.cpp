/*
 * Sorts the pixels of a 640 x 480 screenshot into kinds by comparing them with what the frame
 * should show there, and cuts or thins screenshots. Classify sorts the top and left bands by black
 * and white, and looks up the backdrop texel under each other pixel; Near makes these comparisons
 * with a tolerance. Crop and EveryNth build new screenshots and leave their source as it is.
 */
#include "tests/support/frame_check.h"

#include <cstdlib>

namespace vintrel::e2e {
namespace {

constexpr int kBand = 10;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// 16-bit colour keeps 5 or 6 bits of each channel.
constexpr int kTolerance = 12;

// The limit is inclusive and holds per channel: black reaches up to 12 and white down to 243. A
// channel cut to 5 bits loses at most 7, which stays within it.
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
      // The quotient stays below Height, so the last row is in range: with 48 rows, y = 479 gives
      // 469 * 48 / 470 = 47.
      const int v = (y - kBand) * backdrop.Height / (kScreenHeight - kBand);
      const std::uint32_t texel = backdrop.Argb[static_cast<std::size_t>(v * backdrop.Width + u)];
      const int red = static_cast<int>((texel >> 16U) & 0xFFU);
      const int green = static_cast<int>((texel >> 8U) & 0xFFU);
      const int blue = static_cast<int>(texel & 0xFFU);
      // The backdrop is tried before white, so a flake over a near-white part of the picture
      // counts as Backdrop.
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

Screenshot Crop(const Screenshot& shot, int x, int y, int width, int height) {
  Screenshot part{width, height, {}};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      part.Pixels.push_back(shot.At(x + column, y + row));
    }
  }
  return part;
}

Screenshot EveryNth(const Screenshot& shot, int factor, int width, int height) {
  Screenshot part{width, height, {}};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      part.Pixels.push_back(shot.At(column * factor, row * factor));
    }
  }
  return part;
}

// Stricter than the one-pixel test above: a channel of 8 passes and 9 fails. A rectangle of no
// pixels counts as black.
bool IsBlack(const Screenshot& shot, int x, int y, int width, int height) {
  // Bars are drawn black, not through a picture: they are black to a few steps.
  constexpr int kMostInABar = 8;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const Rgb& pixel = shot.At(column, row);
      if (pixel.Red > kMostInABar || pixel.Green > kMostInABar || pixel.Blue > kMostInABar) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace vintrel::e2e
