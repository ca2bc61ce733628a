#pragma once
// Vertices as the rasteriser sees them: screen positions snapped to 1/256 of
// a pixel and texture coordinates to 1/256 of a texel, as exact integers.
// Within the range below, every sum and product the drawing paths form is
// exact, so they all agree on which pixel is covered and which texel it takes.

#include <cstdint>
#include <cstring>
#include <optional>

namespace vintrel::software_device {

inline constexpr int kSubpixelBits = 8;
inline constexpr std::int64_t kSubpixelScale = 1 << kSubpixelBits;
inline constexpr int kSubtexelBits = 8;
inline constexpr std::int64_t kSubtexelScale = 1 << kSubtexelBits;

// A triangle with a vertex farther out than this many pixels, or with a
// texture coordinate beyond this many texels, is not drawn: far past the
// guard band of any display adapter of its time.
inline constexpr double kMaxScreenCoordinate = 65536.0;
inline constexpr double kMaxTexelCoordinate = 16777216.0;

// The 32-byte pre-transformed vertex of FVF XYZRHW | DIFFUSE | SPECULAR | TEX1.
struct VertexRecord {
  float Sx = 0, Sy = 0, Sz = 0, Rhw = 0;
  std::uint32_t Diffuse = 0, Specular = 0;
  float Tu = 0, Tv = 0;
};
static_assert(sizeof(VertexRecord) == 32);

inline VertexRecord ReadVertexRecord(const void* bytes) {
  VertexRecord record;
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

struct RasterVertex {
  std::int64_t X = 0, Y = 0;  // 1/256 pixel
  std::int64_t U = 0, V = 0;  // 1/256 texel of a texture of the size given
  std::uint32_t Diffuse = 0;

  friend bool operator==(const RasterVertex&, const RasterVertex&) = default;
};

// Nothing when the vertex lies outside the range that can be drawn exactly.
std::optional<RasterVertex> ToRasterVertex(const VertexRecord& record, std::int32_t textureWidth,
                                           std::int32_t textureHeight);

}  // namespace vintrel::software_device
