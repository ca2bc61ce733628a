#pragma once
// The fast drawing path: a two-triangle strip whose corners form an
// axis-aligned rectangle with the texture laid straight along its axes (every
// quad this saver draws). It covers and samples exactly the pixels and
// texels the general path would, without per-pixel edge tests.

#include <array>
#include <optional>

#include "platform/software_device/axis_map.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/raster_vertex.h"

namespace vintrel::software_device {

struct AxisAlignedQuad {
  AxisSpan Columns;  // along X, with the texture's U
  AxisSpan Rows;     // along Y, with the texture's V
  std::uint32_t Diffuse = 0;
  std::int64_t Area = 0;  // signed, of each triangle: the winding

  friend bool operator==(const AxisAlignedQuad&, const AxisAlignedQuad&) = default;
};

// The rectangle the strip of four vertices draws, when it is one. Texture
// sizes are the current texture's (1 x 1 with none).
std::optional<AxisAlignedQuad> MatchAxisAlignedQuad(const std::array<RasterVertex, 4>& strip,
                                                    std::int32_t textureWidth, std::int32_t textureHeight);

PixelBounds DrawAxisAlignedQuad(Frame& frame, const DrawContext& context, const AxisAlignedQuad& quad,
                                AxisMapCache& columnMaps, AxisMapCache& rowMaps);

}  // namespace vintrel::software_device
