#pragma once
// The general drawing path: one triangle, any shape, by the rules of
// pre-transformed vertices. Pixel centres lie on whole coordinates; a centre
// on an edge belongs to the triangle only for a top or a left edge; the
// texture is sampled at the nearest texel with wrapping; colours are
// interpolated linearly in screen space.

#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/raster_vertex.h"

namespace vintrel::software_device {

// Vertices in drawing order; the winding decides culling. Returns the pixels
// the triangle may have changed.
PixelBounds DrawTriangle(Frame& frame, const DrawContext& context, RasterVertex v0, RasterVertex v1,
                         RasterVertex v2);

}  // namespace vintrel::software_device
