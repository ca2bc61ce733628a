/*
 * Scales a 16-bit frame into a window's pixels through tables that persist between calls. The
 * constructor builds the colour table once, and Prepare keeps the clipped view, the fitted picture
 * and the row and column maps for the last target size. Both drawing routes go through Prepare
 * first, then pick a template by pixel size. A full draw writes bars and picture; a partial one
 * turns changed frame rectangles into picture ranges with the first-showing tables, and falls back
 * to a full draw when size or view differs from the last call.
 */
#include "platform/linux/scaling/surface_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/point_sampling.h"

namespace vintrel::linux_backend {

using software_device::Frame;

// Any byte count other than 1 or 2 becomes 4. The table covers all 65536 values of a 16-bit pixel,
// so lookups need no range check: 0xF800 splits into 31, 0, 0 and is mapped as 255, 0, 0. mapRgb
// is called only here, so another target format needs another scaler.
SurfaceScaler::SurfaceScaler(const MapRgb& mapRgb, int bytesPerPixel)
    : bytesPerPixel_(bytesPerPixel == 1 || bytesPerPixel == 2 ? bytesPerPixel : 4), colours_(65536), black_(mapRgb(0, 0, 0)) {
  for (unsigned pixel = 0; pixel < colours_.size(); ++pixel) {
    colours_[pixel] = mapRgb(Widen5(pixel >> 11U), Widen6((pixel >> 5U) & 0x3FU), Widen5(pixel & 0x1FU));
  }
}

// Both ends are inclusive. Results are indexed by frame column, not picture column, so callers
// read row_[columns[k]]; entries outside first..last still hold an earlier row's colours.
void SurfaceScaler::ConvertRow(const std::uint16_t* source, int first, int last) {
  for (int column = first; column <= last; ++column) {
    row_[static_cast<std::size_t>(column)] = colours_[source[column]];
  }
}

void SurfaceScaler::Prepare(int width, int height, ScreenRect view) {
  // Only what lies on the target.
  const int x0 = std::clamp(view.X, 0, width), y0 = std::clamp(view.Y, 0, height);
  // The lower bound x0 keeps the size from going negative. On a target 100 wide, a view at -10 of
  // width 50 becomes 0..40, and the caller's buffer must then begin at column 0, since rows are
  // addressed from the clipped view.
  const int x1 = std::clamp(view.X + view.Width, x0, width), y1 = std::clamp(view.Y + view.Height, y0, height);
  view_ = {x0, y0, x1 - x0, y1 - y0};
  // The tables depend on the target size alone, so a moved view needs no rebuild.
  if (width == width_ && height == height_) {
    return;
  }
  width_ = width;
  height_ = height;
  fit_ = FitKeepingAspect(Frame::kWidth, Frame::kHeight, width, height);
  // Each target pixel takes the frame pixel under its centre, as every resize does.
  sourceColumn_.resize(static_cast<std::size_t>(fit_.Width));
  for (int x = 0; x < fit_.Width; ++x) {
    sourceColumn_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(SourceIndexUnderCentre(x, fit_.Width, Frame::kWidth));
  }
  sourceRow_.resize(static_cast<std::size_t>(fit_.Height));
  for (int y = 0; y < fit_.Height; ++y) {
    sourceRow_[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(SourceIndexUnderCentre(y, fit_.Height, Frame::kHeight));
  }
  // Builds a lower-bound table: entry k counts the sources below k. For a frame size of 4 and
  // sources {1, 3} it gives {0, 0, 1, 1, 2}, so frame column 1 covers picture range 0..1, while
  // column 2 gives 1..1, empty, as no picture pixel shows it.
  const auto firstShowing = [](const std::vector<std::uint16_t>& sources, int frameSize, std::vector<int>& first) {
    // Sources never decrease along the picture.
    first.assign(static_cast<std::size_t>(frameSize) + 1, static_cast<int>(sources.size()));
    std::size_t at = 0;
    for (int k = 0; k <= frameSize; ++k) {
      while (at < sources.size() && sources[at] < k) ++at;
      first[static_cast<std::size_t>(k)] = static_cast<int>(at);
    }
  };
  firstShowing(sourceColumn_, Frame::kWidth, firstColumnShowing_);
  firstShowing(sourceRow_, Frame::kHeight, firstRowShowing_);
}

void SurfaceScaler::Draw(const Frame& frame, void* target, int width, int height, int pitch) {
  Draw(frame, target, width, height, pitch, {0, 0, width, height});
}

void SurfaceScaler::Draw(const Frame& frame, void* target, int width, int height, int pitch, ScreenRect view) {
  Prepare(width, height, view);
  auto* bytes = static_cast<std::uint8_t*>(target);
  // The constructor allows only 1, 2 or 4, so the last branch is always four bytes.
  if (bytesPerPixel_ == 1) {
    DrawAs<std::uint8_t>(frame, bytes, pitch);
  } else if (bytesPerPixel_ == 2) {
    DrawAs<std::uint16_t>(frame, bytes, pitch);
  } else {
    DrawAs<std::uint32_t>(frame, bytes, pitch);
  }
}

void SurfaceScaler::DrawChanged(const Frame& frame, void* target, int width, int height, int pitch,
                                std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn) {
  DrawChanged(frame, target, width, height, pitch, {0, 0, width, height}, changed, drawn);
}

void SurfaceScaler::DrawChanged(const Frame& frame, void* target, int width, int height, int pitch, ScreenRect view,
                                std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn) {
  // Copied before Prepare overwrites it. The size test below must also come before Prepare, which
  // would record the new size and hide the change.
  const ScreenRect lastView = view_;
  if (width != width_ || height != height_) {
    Draw(frame, target, width, height, pitch, view);
    drawn.push_back(view_);
    return;
  }
  Prepare(width, height, view);
  // Compares clipped views, so two requests that differ only outside the target count as the same.
  if (view_ != lastView) {
    Draw(frame, target, width, height, pitch, view);
    drawn.push_back(view_);
    return;
  }
  auto* bytes = static_cast<std::uint8_t*>(target);
  if (bytesPerPixel_ == 1) {
    DrawChangedAs<std::uint8_t>(frame, bytes, pitch, changed, drawn);
  } else if (bytesPerPixel_ == 2) {
    DrawChangedAs<std::uint16_t>(frame, bytes, pitch, changed, drawn);
  } else {
    DrawChangedAs<std::uint32_t>(frame, bytes, pitch, changed, drawn);
  }
}

template <typename Pixel>
void SurfaceScaler::DrawChangedAs(const Frame& frame, std::uint8_t* target, int pitch,
                                  std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn) {
  // The view in picture coordinates.
  const int viewX0 = view_.X - fit_.X, viewX1 = view_.X + view_.Width - fit_.X;
  // These go negative where the view starts in a bar: with view_.X 0 and fit_.X 180, viewX0 is
  // -180, and picture column 0 lands at offset 180 in the row.
  const int viewY0 = view_.Y - fit_.Y, viewY1 = view_.Y + view_.Height - fit_.Y;
  for (const software_device::FrameRect& rect : changed) {
    // X1 and Y1 are exclusive ends, so k may equal the frame size; the tables' extra entry answers
    // that, and the clamp keeps rectangles reaching past the frame within the table.
    const auto at = [](const std::vector<int>& first, int k, int size) {
      return first[static_cast<std::size_t>(std::clamp(k, 0, size))];
    };
    const int x0 = std::max(at(firstColumnShowing_, rect.X0, Frame::kWidth), viewX0);
    const int x1 = std::min(at(firstColumnShowing_, rect.X1, Frame::kWidth), viewX1);
    const int y0 = std::max(at(firstRowShowing_, rect.Y0, Frame::kHeight), viewY0);
    const int y1 = std::min(at(firstRowShowing_, rect.Y1, Frame::kHeight), viewY1);
    // Also guarantees width is at least 1, which columns[width - 1] relies on.
    if (x0 >= x1 || y0 >= y1) continue;
    const Pixel* previousOut = nullptr;
    for (int y = y0; y < y1; ++y) {
      // Picture pixel (x, y) is at view pixel (fit + x - view): `out` is
      // picture pixel x0 of this row, which the view holds.
      Pixel* out = reinterpret_cast<Pixel*>(target + static_cast<std::ptrdiff_t>(y - viewY0) * pitch) + (x0 - viewX0);
      const auto width = static_cast<std::size_t>(x1 - x0);
      // previousOut is null on the first row, because row y0 - 1 was not redrawn here and may lie
      // outside the held buffer.
      if (previousOut != nullptr && sourceRow_[static_cast<std::size_t>(y)] == sourceRow_[static_cast<std::size_t>(y - 1)]) {
        // The same frame row again.
        std::memcpy(out, previousOut, width * sizeof(Pixel));
        previousOut = out;
        continue;
      }
      const std::uint16_t* source =
          frame.Pixels.data() + static_cast<std::size_t>(sourceRow_[static_cast<std::size_t>(y)]) * Frame::kWidth;
      const std::uint16_t* columns = sourceColumn_.data() + x0;
      if (fit_.Width <= Frame::kWidth) {
        for (std::size_t k = 0; k < width; ++k) out[k] = static_cast<Pixel>(colours_[source[columns[k]]]);
      } else {
        ConvertRow(source, columns[0], columns[width - 1]);
        for (std::size_t k = 0; k < width; ++k) out[k] = static_cast<Pixel>(row_[columns[k]]);
      }
      previousOut = out;
    }
    // Reported relative to the whole target, not to the view or the buffer.
    drawn.push_back({fit_.X + x0, fit_.Y + y0, x1 - x0, y1 - y0});
  }
}

template <typename Pixel>
void SurfaceScaler::DrawAs(const Frame& frame, std::uint8_t* target, int pitch) {
  const auto black = static_cast<Pixel>(black_);
  // The held part of row y of the whole target: its first pixel is column
  // view_.X, so column x is at x - view_.X.
  const auto rowAt = [&](int y) {
    // Pitch counts bytes, so the row offset is added before the cast to Pixel.
    return reinterpret_cast<Pixel*>(target + static_cast<std::ptrdiff_t>(y - view_.Y) * pitch);
  };
  const int left = view_.X, right = view_.X + view_.Width;
  const int top = view_.Y, bottom = view_.Y + view_.Height;
  // Where the view misses the picture, both edges meet: picture 180..820 against view 0..100 gives
  // 100 and 100, so the left fill blackens the full row and the right one does nothing.
  const int pictureLeft = std::clamp(fit_.X, left, right), pictureRight = std::clamp(fit_.X + fit_.Width, left, right);
  const int pictureTop = std::clamp(fit_.Y, top, bottom), pictureBottom = std::clamp(fit_.Y + fit_.Height, top, bottom);
  // Takes columns of the whole target and subtracts left to index the held row.
  const auto fillBlack = [&](Pixel* row, int from, int to) {
    if (to > from) std::fill(row + (from - left), row + (to - left), black);
  };
  for (int y = top; y < pictureTop; ++y) fillBlack(rowAt(y), left, right);
  for (int y = pictureBottom; y < bottom; ++y) fillBlack(rowAt(y), left, right);
  const std::uint16_t* previousSource = nullptr;
  const Pixel* previousRow = nullptr;
  for (int y = pictureTop; y < pictureBottom; ++y) {
    Pixel* row = rowAt(y);
    const std::uint16_t* source =
        frame.Pixels.data() + static_cast<std::size_t>(sourceRow_[static_cast<std::size_t>(y - fit_.Y)]) * Frame::kWidth;
    // Copies the full held row, bars included, so it must be compared before any fill. previousRow
    // stays at the first row of the run, which is identical to the later ones.
    if (source == previousSource) {
      // The same frame row again.
      std::memcpy(row, previousRow, static_cast<std::size_t>(right - left) * sizeof(Pixel));
      continue;
    }
    fillBlack(row, left, pictureLeft);
    if (pictureRight > pictureLeft) {
      // The picture's columns that are held, and where the first of them is.
      const auto width = static_cast<std::size_t>(pictureRight - pictureLeft);
      const std::uint16_t* columns = sourceColumn_.data() + (pictureLeft - fit_.X);
      Pixel* out = row + (pictureLeft - left);
      if (fit_.Width <= Frame::kWidth) {
        for (std::size_t k = 0; k < width; ++k) out[k] = static_cast<Pixel>(colours_[source[columns[k]]]);
      } else {
        ConvertRow(source, columns[0], columns[width - 1]);
        for (std::size_t k = 0; k < width; ++k) out[k] = static_cast<Pixel>(row_[columns[k]]);
      }
    }
    fillBlack(row, pictureRight, right);
    // Remembered only once both bars and the picture are written, as a later copy takes the entire
    // row.
    previousSource = source;
    previousRow = row;
  }
}

}  // namespace vintrel::linux_backend
