#pragma once
// Nearest-pixel scaling of a 640 x 480 R5G6B5 frame into a window's own
// pixels (8, 16 or 32 bits each), with black bars: the presenter's path where
// no graphics hardware does the scaling. Only a part of the target may be
// held (the part of a window that can be seen): the frame is placed as on
// the whole target, and only that part is written.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/linux/scaling/letterbox.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class SurfaceScaler {
 public:
  // Turns 8-bit red, green, blue into the target's pixel.
  using MapRgb = std::function<std::uint32_t(std::uint8_t, std::uint8_t, std::uint8_t)>;

  // `bytesPerPixel`: 4, 2 or 1.
  explicit SurfaceScaler(const MapRgb& mapRgb, int bytesPerPixel = 4);

  // Fills a width x height target (pitch in bytes) with the frame scaled to
  // fit, aspect kept, and black around it. With a `view`, `target` holds
  // only that part of it, from its top-left pixel on.
  void Draw(const software_device::Frame& frame, void* target, int width, int height, int pitch);
  void Draw(const software_device::Frame& frame, void* target, int width, int height, int pitch, ScreenRect view);

  // Redraws only the target pixels that show the frame's `changed`
  // rectangles, over a target that holds an earlier Draw of the same size
  // and view, and appends the target rectangles it wrote (in the whole
  // target's coordinates) to `drawn`. A target of another size or view is
  // drawn whole, and so reported.
  void DrawChanged(const software_device::Frame& frame, void* target, int width, int height, int pitch,
                   std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn);
  void DrawChanged(const software_device::Frame& frame, void* target, int width, int height, int pitch,
                   ScreenRect view, std::span<const software_device::FrameRect> changed,
                   std::vector<ScreenRect>& drawn);

  // 5 or 6 bits widened to 8, the top bits repeated below: 0 stays 0 and the
  // largest value becomes 255.
  static std::uint8_t Widen5(unsigned value) { return static_cast<std::uint8_t>((value << 3U) | (value >> 2U)); }
  static std::uint8_t Widen6(unsigned value) { return static_cast<std::uint8_t>((value << 2U) | (value >> 4U)); }

 private:
  void Prepare(int width, int height, ScreenRect view);
  // Columns first..last of a frame row into row_, as target pixels: each
  // frame pixel is looked up once, however many target pixels show it (where
  // the picture is wider than the frame; otherwise pixels are looked up
  // straight).
  void ConvertRow(const std::uint16_t* source, int first, int last);
  template <typename Pixel>
  void DrawAs(const software_device::Frame& frame, std::uint8_t* target, int pitch);
  template <typename Pixel>
  void DrawChangedAs(const software_device::Frame& frame, std::uint8_t* target, int pitch,
                     std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn);

  int bytesPerPixel_;
  std::vector<std::uint32_t> colours_;  // R5G6B5 -> target pixel
  std::array<std::uint32_t, software_device::Frame::kWidth> row_{};
  std::uint32_t black_;
  int width_ = -1;
  int height_ = -1;
  ScreenRect view_;
  ScreenRect fit_;
  std::vector<std::uint16_t> sourceColumn_;  // per picture column, of the frame
  std::vector<std::uint16_t> sourceRow_;     // per picture row, of the frame
  // Per frame column (row), the first picture column (row) showing it or a
  // later one; one more entry for the end.
  std::vector<int> firstColumnShowing_;
  std::vector<int> firstRowShowing_;
};

}  // namespace vintrel::linux_backend
