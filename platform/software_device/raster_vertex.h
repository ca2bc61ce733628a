#pragma once
// Vertices as the rasteriser sees them: screen positions snapped to 1/256 of
// a pixel and texture coordinates to 1/256 of a texel, as exact integers.
// Within the range below, every sum and product the drawing paths form is
// exact, so they all agree on which pixel is covered and which texel it takes.

#include <cmath>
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
// No member initialisers: the hot path fills records straight from the
// caller's bytes.
struct VertexRecord {
  float Sx, Sy, Sz, Rhw;
  std::uint32_t Diffuse, Specular;
  float Tu, Tv;
};
static_assert(sizeof(VertexRecord) == 32);

inline VertexRecord ReadVertexRecord(const void* bytes) {
  VertexRecord record;  // filled below
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

struct RasterVertex {
  std::int64_t X = 0, Y = 0;  // 1/256 pixel
  std::int64_t U = 0, V = 0;  // 1/256 texel of a texture of the size given
  std::uint32_t Diffuse = 0;

  friend bool operator==(const RasterVertex&, const RasterVertex&) = default;
};

// Snaps value * scale to a whole number; false outside [-limit, limit] or
// for NaN. Rounds half away from zero: the scaled value and the sum are exact
// in double within the limits, so truncating the sum rounds correctly.
inline bool Snap(double value, double limit, double scale, std::int64_t& snapped) {
  const bool inRange = std::fabs(value) <= limit;  // false for NaN
  const double scaled = inRange ? value * scale : 0.0;
  snapped = static_cast<std::int64_t>(scaled + std::copysign(0.5, scaled));
  return inRange;
}

// Whether every one of several snaps succeeded. As arguments, every snap
// runs and writes its result, as it must; a chain of && would stop at the
// first that fails.
inline bool AllSnapped(bool first, bool second, bool third, bool fourth) {
  return first && second && third && fourth;
}

// False when the vertex lies outside the range that can be drawn exactly.
inline bool ToRasterVertex(const VertexRecord& record, std::int32_t textureWidth, std::int32_t textureHeight,
                           RasterVertex& vertex) {
  vertex.Diffuse = record.Diffuse;
  return Snap(record.Sx, kMaxScreenCoordinate, kSubpixelScale, vertex.X) &&
         Snap(record.Sy, kMaxScreenCoordinate, kSubpixelScale, vertex.Y) &&
         Snap(static_cast<double>(record.Tu) * textureWidth, kMaxTexelCoordinate, kSubtexelScale, vertex.U) &&
         Snap(static_cast<double>(record.Tv) * textureHeight, kMaxTexelCoordinate, kSubtexelScale, vertex.V);
}

// Nothing when the vertex lies outside the range that can be drawn exactly.
inline std::optional<RasterVertex> ToRasterVertex(const VertexRecord& record, std::int32_t textureWidth,
                                                  std::int32_t textureHeight) {
  RasterVertex vertex;
  if (!ToRasterVertex(record, textureWidth, textureHeight, vertex)) return std::nullopt;
  return vertex;
}

}  // namespace vintrel::software_device
