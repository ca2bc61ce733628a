/*
 * Splits a draw call into triangles and returns the union of the pixel bounds they report. A
 * two-triangle strip is first offered to the quad matcher, and a match is drawn whole, through the
 * two axis map caches that persist between calls. A strip that doesn't match, or another primitive
 * type, goes through the loop, which reads and snaps three vertices per triangle.
 */
#include "platform/software_device/rasteriser.h"

#include <array>
#include <cstring>
#include <optional>

#include "platform/software_device/quad_path.h"
#include "platform/software_device/triangle_path.h"

namespace vintrel::software_device {
namespace {

struct TextureSize {
  std::int32_t Width = 1, Height = 1;
};

// With no texture the size is 1 x 1, so texture coordinates are still range-checked and snapped,
// as if to a single texel.
TextureSize SizeOf(const DrawContext& context) {
  if (context.Texture == nullptr) return {};
  return {context.Texture->Texels().Width, context.Texture->Texels().Height};
}

std::optional<RasterVertex> VertexAt(const std::uint8_t* vertices, std::int64_t index, TextureSize size) {
  return ToRasterVertex(ReadVertexRecord(vertices + index * static_cast<std::int64_t>(sizeof(VertexRecord))),
                        size.Width, size.Height);
}

// A vertex out of range drops just the triangles that use it; the rest of the draw goes on.
PixelBounds DrawIfDrawable(Frame& frame, const DrawContext& context, const std::optional<RasterVertex>& a,
                           const std::optional<RasterVertex>& b, const std::optional<RasterVertex>& c) {
  if (!a || !b || !c) return {};
  return DrawTriangle(frame, context, *a, *b, *c);
}

}  // namespace

// Adds and multiplies in 64 bits, so a large count can't overflow. A strip of 2 triangles reads 4
// vertices, a list of 2 reads 6.
std::int64_t VerticesOf(std::int32_t primitiveType, std::int32_t primitiveCount) {
  switch (primitiveType) {
    case D3DPT_TRIANGLELIST:
      return 3 * static_cast<std::int64_t>(primitiveCount);
    case D3DPT_TRIANGLESTRIP:
    case kTriangleFan:
      return static_cast<std::int64_t>(primitiveCount) + 2;
    default:
      return 0;
  }
}

PixelBounds Rasteriser::Draw(Frame& frame, const DrawContext& context, std::int32_t primitiveType,
                             std::int32_t primitiveCount, const std::uint8_t* vertices) {
  const TextureSize size = SizeOf(context);
  if (fastPath_ && primitiveType == D3DPT_TRIANGLESTRIP && primitiveCount == 2) {
    std::array<VertexRecord, 4> strip;
    std::memcpy(strip.data(), vertices, sizeof strip);
    AxisAlignedQuad quad;
    if (quads_.Match(strip, size.Width, size.Height, quad)) {
      return DrawAxisAlignedQuad(frame, context, quad, columnMaps_, rowMaps_);
    }
  }

  PixelBounds touched;
  for (std::int64_t k = 0; k < primitiveCount; ++k) {
    std::int64_t i0 = 0, i1 = 0, i2 = 0;
    switch (primitiveType) {
      case D3DPT_TRIANGLELIST:
        i0 = 3 * k, i1 = 3 * k + 1, i2 = 3 * k + 2;
        break;
      case D3DPT_TRIANGLESTRIP:
        // Every second triangle is taken in reverse so all keep one winding.
        if (k % 2 == 0) {
          i0 = k, i1 = k + 1, i2 = k + 2;
        } else {
          // Triangle 1 takes vertices 2, 1, 3.
          i0 = k + 1, i1 = k, i2 = k + 2;
        }
        break;
      default:  // fan
        // Each triangle shares vertex 0: triangle 1 takes 0, 2, 3.
        i0 = 0, i1 = k + 1, i2 = k + 2;
        break;
    }
    touched = Union(touched, DrawIfDrawable(frame, context, VertexAt(vertices, i0, size), VertexAt(vertices, i1, size),
                                            VertexAt(vertices, i2, size)));
  }
  return touched;
}

}  // namespace vintrel::software_device
