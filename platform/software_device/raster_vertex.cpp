/*
 * Turns a raw vertex record into whole 1/256 steps of a pixel and of a texel, or into nothing when
 * one of its four coordinates is out of range.
 */
#include "platform/software_device/raster_vertex.h"

#include <cmath>

namespace vintrel::software_device {
namespace {

// The range test comes before llround, whose result is unspecified for a value too large to hold.
std::optional<std::int64_t> Snapped(double value, double limit, double scale) {
  if (!std::isfinite(value) || std::fabs(value) > limit) {
    return std::nullopt;
  }
  // Round half away from zero; the product is exact in double.
  return static_cast<std::int64_t>(std::llround(value * scale));
}

}  // namespace

std::optional<RasterVertex> ToRasterVertex(const VertexRecord& record, std::int32_t textureWidth,
                                           std::int32_t textureHeight) {
  const auto x = Snapped(record.Sx, kMaxScreenCoordinate, kSubpixelScale);
  const auto y = Snapped(record.Sy, kMaxScreenCoordinate, kSubpixelScale);
  // Scaled by the texture size before the test, so the limit counts texels: 0.5 across 64 texels
  // is 32, stored as 8192.
  const auto u = Snapped(static_cast<double>(record.Tu) * textureWidth, kMaxTexelCoordinate, kSubtexelScale);
  const auto v = Snapped(static_cast<double>(record.Tv) * textureHeight, kMaxTexelCoordinate, kSubtexelScale);
  if (!x || !y || !u || !v) {
    return std::nullopt;
  }
  return RasterVertex{*x, *y, *u, *v, record.Diffuse};
}

}  // namespace vintrel::software_device
