#pragma once
// Turns one draw call's vertices into triangles and draws them: quads that
// are axis-aligned rectangles through the fast path, everything else
// triangle by triangle.

#include <cstdint>

#include "platform/software_device/axis_map.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/quad_path.h"
#include "platform/software_device/raster_vertex.h"

namespace vintrel::software_device {

inline constexpr std::int32_t kTriangleFan = 6;

// Vertices a draw of `primitiveCount` primitives of that type reads; 0 for a
// type the device does not draw.
std::int64_t VerticesOf(std::int32_t primitiveType, std::int32_t primitiveCount);

class Rasteriser {
 public:
  // `vertices` holds VerticesOf(primitiveType, primitiveCount) records of 32
  // bytes, unaligned. Returns the pixels that may have changed.
  PixelBounds Draw(Frame& frame, const DrawContext& context, std::int32_t primitiveType,
                   std::int32_t primitiveCount, const std::uint8_t* vertices);

  // Every quad through the general path: for comparing the two.
  void SetFastPathEnabled(bool enabled) { fastPath_ = enabled; }

 private:
  QuadMatcher quads_;
  AxisMapCache columnMaps_;
  AxisMapCache rowMaps_;
  bool fastPath_ = true;
};

}  // namespace vintrel::software_device
