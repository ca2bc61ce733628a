#pragma once
// The fast drawing path: a two-triangle strip whose corners form an
// axis-aligned rectangle with the texture laid straight along its axes. It
// covers and samples exactly the pixels and texels the general path would,
// without per-pixel edge tests.

#include <array>

#include "platform/software_device/axis_map.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/raster_vertex.h"

namespace vintrel::software_device {

// Filled in full by MatchAxisAlignedQuad; no member initialisers, since one
// is made for every quad drawn.
struct AxisAlignedQuad {
  AxisSpan Columns;  // along X, with the texture's U
  AxisSpan Rows;     // along Y, with the texture's V
  std::uint32_t Diffuse;
  std::int64_t Area;  // signed, of each triangle: the winding

  friend bool operator==(const AxisAlignedQuad&, const AxisAlignedQuad&) = default;
};

// Where a strip of four vertices is an axis-aligned rectangle with the
// texture laid straight along its axes: the vertex at the far end of the
// first vertex's row and the one at the far end of its column. The strip's
// triangles are (a, b, c) and (b, d, c), b-c the diagonal: rows first has
// a-b along the top, columns first has a-b down the left side.
struct StripCorners {
  const VertexRecord* ColumnEnd = nullptr;
  const VertexRecord* RowEnd = nullptr;
};

inline bool FindStripCorners(const std::array<VertexRecord, 4>& strip, StripCorners& corners) {
  const auto& [a, b, c, d] = strip;
  if (a.Sy == b.Sy && c.Sy == d.Sy && a.Sx == c.Sx && b.Sx == d.Sx && a.Tu == c.Tu && b.Tu == d.Tu &&
      a.Tv == b.Tv && c.Tv == d.Tv) {
    corners = {&b, &c};
    return true;
  }
  if (a.Sx == b.Sx && c.Sx == d.Sx && a.Sy == c.Sy && b.Sy == d.Sy && a.Tu == b.Tu && c.Tu == d.Tu &&
      a.Tv == c.Tv && b.Tv == d.Tv) {
    corners = {&c, &b};
    return true;
  }
  return false;
}

// The rectangle the strip of four vertices draws, when it is one whose
// vertices all lie in the drawable range. Texture sizes are the current
// texture's (1 x 1 with none). Equal coordinates snap to equal positions, so
// comparing the records themselves is enough.
bool MatchAxisAlignedQuad(const std::array<VertexRecord, 4>& strip, std::int32_t textureWidth,
                          std::int32_t textureHeight, AxisAlignedQuad& quad);

// The same, remembering the last texture coordinates snapped: quads drawn in
// a row with the same texture mapping snap only positions.
class QuadMatcher {
 public:
  bool Match(const std::array<VertexRecord, 4>& strip, std::int32_t textureWidth, std::int32_t textureHeight,
             AxisAlignedQuad& quad);

 private:
  struct Mapping {
    float U0 = 0, U1 = 0, V0 = 0, V1 = 0;
    std::int32_t Width = 0, Height = 0;  // none remembered yet
    bool operator==(const Mapping& other) const {
      // As floats: a NaN never matches, so it is snapped (and refused) afresh;
      // -0 and 0 match and snap alike.
      return U0 == other.U0 && U1 == other.U1 && V0 == other.V0 && V1 == other.V1 && Width == other.Width &&
             Height == other.Height;
    }
  };
  Mapping last_;
  std::int64_t snappedU0_ = 0, snappedU1_ = 0, snappedV0_ = 0, snappedV1_ = 0;
  bool lastInRange_ = false;
};

PixelBounds DrawAxisAlignedQuad(Frame& frame, const DrawContext& context, const AxisAlignedQuad& quad,
                                AxisMapCache& columnMaps, AxisMapCache& rowMaps);

}  // namespace vintrel::software_device
