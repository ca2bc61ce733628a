/*
 * Scales frames with table lookups alone: one table gives the target pixel of each 16-bit colour,
 * and two maps give the frame column and row behind each picture column and row. The colour table
 * is built once, the maps again whenever the target size changes. Draw brings the maps up to date
 * and writes picture and bars; DrawChanged relies on the maps the last Draw left and writes inside
 * the picture only. Both use one shared row buffer, so calls on the same scaler must not overlap.
 */
#include "platform/linux/present/surface_scaler.h"

#include <algorithm>
#include <cstring>

namespace vintrel::linux_backend {

using software_device::Frame;

SurfaceScaler::SurfaceScaler(const MapRgb& mapRgb) : colours_(65536), black_(mapRgb(0, 0, 0)) {
  // The counter is wider than 16 bits because it has to reach 65536 to end the loop. Pixel 0xF800,
  // for example, splits into 31, 0, 0 and is mapped as 255, 0, 0.
  for (unsigned pixel = 0; pixel < colours_.size(); ++pixel) {
    colours_[pixel] = mapRgb(Widen5(pixel >> 11U), Widen6((pixel >> 5U) & 0x3FU), Widen5(pixel & 0x1FU));
  }
}

void SurfaceScaler::ConvertRow(const std::uint16_t* source, int first, int last) {
  for (int column = first; column <= last; ++column) {
    row_[static_cast<std::size_t>(column)] = colours_[source[column]];
  }
}

void SurfaceScaler::Prepare(int width, int height) {
  if (width == width_ && height == height_) {
    return;
  }
  width_ = width;
  height_ = height;
  fit_ = FitKeepingAspect(Frame::kWidth, Frame::kHeight, width, height);
  // Each target pixel takes the frame pixel under its centre.
  sourceColumn_.resize(static_cast<std::size_t>(fit_.Width));
  for (int x = 0; x < fit_.Width; ++x) {
    // Doubling both sides keeps the half-pixel centre in whole numbers. In a picture 1280 wide,
    // columns 0 and 1 give 0 and column 2 gives 5 * 640 / 2560 = 1; in one 320 wide, columns 0 and
    // 1 give 1 and 3, so frame column 0 is not shown.
    sourceColumn_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>((2 * x + 1) * Frame::kWidth / (2 * fit_.Width));
  }
  sourceRow_.resize(static_cast<std::size_t>(fit_.Height));
  for (int y = 0; y < fit_.Height; ++y) {
    sourceRow_[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>((2 * y + 1) * Frame::kHeight / (2 * fit_.Height));
  }
  const auto firstShowing = [](const std::vector<std::uint16_t>& sources, int frameSize, std::vector<int>& first) {
    // Sources never decrease along the picture.
    first.assign(static_cast<std::size_t>(frameSize) + 1, static_cast<int>(sources.size()));
    std::size_t at = 0;
    // One pass serves all k, as the position only moves forward. At 1280 wide, entries 0, 1 and
    // 640 are 0, 2 and 1280, so frame column 0 covers picture columns 0 up to, not including, 2.
    for (int k = 0; k <= frameSize; ++k) {
      while (at < sources.size() && sources[at] < k) ++at;
      first[static_cast<std::size_t>(k)] = static_cast<int>(at);
    }
  };
  firstShowing(sourceColumn_, Frame::kWidth, firstColumnShowing_);
  firstShowing(sourceRow_, Frame::kHeight, firstRowShowing_);
}

void SurfaceScaler::DrawChanged(const Frame& frame, std::uint32_t* target, int width, int height, int pitch,
                                std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn) {
  // Without a matching size the maps do not fit this target, and its old pixels cannot be built
  // upon.
  if (width != width_ || height != height_) {
    Draw(frame, target, width, height, pitch);
    drawn.push_back({0, 0, width, height});
    return;
  }
  for (const software_device::FrameRect& rect : changed) {
    const auto at = [](const std::vector<int>& first, int k, int size) {
      return first[static_cast<std::size_t>(std::clamp(k, 0, size))];
    };
    const int x0 = at(firstColumnShowing_, rect.X0, Frame::kWidth), x1 = at(firstColumnShowing_, rect.X1, Frame::kWidth);
    const int y0 = at(firstRowShowing_, rect.Y0, Frame::kHeight), y1 = at(firstRowShowing_, rect.Y1, Frame::kHeight);
    // A change may fall wholly on frame pixels that a shrunken picture skips, or outside the frame
    // once clamped.
    if (x0 >= x1 || y0 >= y1) continue;
    // Starts afresh for each rectangle, since a row written for another one may not hold these
    // columns.
    const std::uint32_t* previousOut = nullptr;
    for (int y = y0; y < y1; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) +
                                                   static_cast<std::ptrdiff_t>(fit_.Y + y) * pitch) +
                  fit_.X;
      if (previousOut != nullptr && sourceRow_[static_cast<std::size_t>(y)] == sourceRow_[static_cast<std::size_t>(y - 1)]) {
        // The same frame row again.
        std::memcpy(out + x0, previousOut + x0, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
        previousOut = out;
        continue;
      }
      const std::uint16_t* source =
          frame.Pixels.data() + static_cast<std::size_t>(sourceRow_[static_cast<std::size_t>(y)]) * Frame::kWidth;
      if (fit_.Width <= Frame::kWidth) {
        for (int x = x0; x < x1; ++x) out[x] = colours_[source[sourceColumn_[static_cast<std::size_t>(x)]]];
      } else {
        // Converts just the span these columns read; the rest of the buffer may hold other rows.
        ConvertRow(source, sourceColumn_[static_cast<std::size_t>(x0)], sourceColumn_[static_cast<std::size_t>(x1 - 1)]);
        for (int x = x0; x < x1; ++x) out[x] = row_[sourceColumn_[static_cast<std::size_t>(x)]];
      }
      previousOut = out;
    }
    drawn.push_back({fit_.X + x0, fit_.Y + y0, x1 - x0, y1 - y0});
  }
}

void SurfaceScaler::Draw(const Frame& frame, std::uint32_t* target, int width, int height, int pitch) {
  Prepare(width, height);
  const auto rowAt = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) + static_cast<std::ptrdiff_t>(y) * pitch);
  };
  const auto width_t = static_cast<std::size_t>(width);
  for (int y = 0; y < fit_.Y; ++y) {
    std::fill_n(rowAt(y), width_t, black_);
  }
  for (int y = fit_.Y + fit_.Height; y < height; ++y) {
    std::fill_n(rowAt(y), width_t, black_);
  }
  const std::uint16_t* previousSource = nullptr;
  const std::uint32_t* previousRow = nullptr;
  for (int y = 0; y < fit_.Height; ++y) {
    std::uint32_t* row = rowAt(fit_.Y + y);
    const std::uint16_t* source =
        frame.Pixels.data() + static_cast<std::size_t>(sourceRow_[static_cast<std::size_t>(y)]) * Frame::kWidth;
    if (source == previousSource) {
      // The copy takes the side bars along with the picture.
      std::memcpy(row, previousRow, width_t * sizeof(std::uint32_t));  // the same frame row again
      continue;
    }
    std::fill_n(row, static_cast<std::size_t>(fit_.X), black_);
    std::uint32_t* out = row + fit_.X;
    if (fit_.Width <= Frame::kWidth) {
      for (std::size_t x = 0; x < sourceColumn_.size(); ++x) out[x] = colours_[source[sourceColumn_[x]]];
    } else {
      ConvertRow(source, sourceColumn_.front(), sourceColumn_.back());
      for (std::size_t x = 0; x < sourceColumn_.size(); ++x) out[x] = row_[sourceColumn_[x]];
    }
    // The right bar takes the odd pixel: a 1365 x 768 target has a picture 1024 wide, with 170
    // black columns on the left and 171 on the right.
    std::fill(out + sourceColumn_.size(), row + width, black_);
    previousSource = source;
    previousRow = row;
  }
}

}  // namespace vintrel::linux_backend
