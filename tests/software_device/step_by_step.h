#pragma once
// The device's pixels worked out the slow, obvious way: every clear and
// every draw done in full, in order, through the general triangle path, on
// two buffers that swap on Present. What the device presents must equal it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/directx.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/rasteriser.h"
#include "test_vertices.h"

namespace vintrel::test {

class StepByStep {
 public:
  StepByStep() { rasteriser_.SetFastPathEnabled(false); }

  void Clear(std::uint32_t argb) {
    std::fill(Back().Pixels.begin(), Back().Pixels.end(), software_device::To565(argb));
  }
  void ClearRect(const D3DRECT& r, std::uint32_t argb) {
    for (int y = std::max(r.y1, 0); y < std::min(r.y2, 480); ++y)
      for (int x = std::max(r.x1, 0); x < std::min(r.x2, 640); ++x)
        Back().Pixels[static_cast<std::size_t>(y * 640 + x)] = software_device::To565(argb);
  }
  void Draw(const software_device::DrawContext& context, const std::array<VertexRecord, 4>& quad) {
    rasteriser_.Draw(Back(), context, D3DPT_TRIANGLESTRIP, 2, reinterpret_cast<const std::uint8_t*>(quad.data()));
  }
  void Present() { back_ = 1 - back_; }
  software_device::Frame& Back() { return frames_[back_]; }
  const software_device::Frame& Presented() const { return frames_[1 - back_]; }

 private:
  software_device::Rasteriser rasteriser_;
  std::array<software_device::Frame, 2> frames_;
  std::size_t back_ = 0;
};

// The first pixel where two frames differ, as "x, y: device vs expected".
inline std::string FirstDifference(const software_device::Frame& device, const software_device::Frame& expected) {
  for (std::size_t i = 0; i < device.Pixels.size(); ++i) {
    if (device.Pixels[i] != expected.Pixels[i]) {
      return std::to_string(i % 640) + ", " + std::to_string(i / 640) + ": " + std::to_string(device.Pixels[i]) +
             " vs " + std::to_string(expected.Pixels[i]);
    }
  }
  return "none";
}

}  // namespace vintrel::test
