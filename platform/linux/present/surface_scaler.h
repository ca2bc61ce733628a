#pragma once
// Nearest-pixel scaling of a 640 x 480 R5G6B5 frame into a 32-bit target
// (a window's own pixels), with black bars: the presenter's path where no
// graphics hardware does the scaling.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/linux/present/letterbox.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class SurfaceScaler {
 public:
  // Turns 8-bit red, green, blue into the target's 32-bit pixel.
  using MapRgb = std::function<std::uint32_t(std::uint8_t, std::uint8_t, std::uint8_t)>;

  explicit SurfaceScaler(const MapRgb& mapRgb);

  // Fills a width x height target (pitch in bytes) with the frame scaled to
  // fit, aspect kept, and black around it.
  void Draw(const software_device::Frame& frame, std::uint32_t* target, int width, int height, int pitch);

  // Redraws only the target pixels that show the frame's `changed`
  // rectangles, over a target that holds an earlier Draw of the same size,
  // and appends the target rectangles it wrote to `drawn`. A target of
  // another size is drawn whole, and so reported.
  void DrawChanged(const software_device::Frame& frame, std::uint32_t* target, int width, int height, int pitch,
                   std::span<const software_device::FrameRect> changed, std::vector<ScreenRect>& drawn);

  // 5 or 6 bits widened to 8, the top bits repeated below: 0 stays 0 and the
  // largest value becomes 255.
  static std::uint8_t Widen5(unsigned value) { return static_cast<std::uint8_t>((value << 3U) | (value >> 2U)); }
  static std::uint8_t Widen6(unsigned value) { return static_cast<std::uint8_t>((value << 2U) | (value >> 4U)); }

 private:
  void Prepare(int width, int height);
  // Columns first..last of a frame row into row_, as target pixels: each
  // frame pixel is looked up once, however many target pixels show it (where
  // the picture is wider than the frame; otherwise pixels are looked up
  // straight).
  void ConvertRow(const std::uint16_t* source, int first, int last);

  std::vector<std::uint32_t> colours_;  // R5G6B5 -> target pixel
  std::array<std::uint32_t, software_device::Frame::kWidth> row_{};
  std::uint32_t black_;
  int width_ = -1;
  int height_ = -1;
  ScreenRect fit_;
  std::vector<std::uint16_t> sourceColumn_;  // per target column of the frame
  std::vector<std::uint16_t> sourceRow_;     // per target row of the frame
  // Per frame column (row), the first picture column (row) showing it or a
  // later one; one more entry for the end.
  std::vector<int> firstColumnShowing_;
  std::vector<int> firstRowShowing_;
};

}  // namespace vintrel::linux_backend
