/*
 * Recognises a strip that forms an axis-aligned rectangle of one colour and draws it through two
 * lookup tables, one texel index per column and one per row, instead of rasterising triangles.
 * QuadMatcher::Match reduces the vertices to two ascending spans and a signed area, which
 * DrawAxisAlignedQuad then culls, maps to frame pixels and fills. The fill uses the cheapest loop
 * that the diffuse colour, blending and texture alpha permit. A matcher remembers its last texture
 * mapping between calls, and the caller supplies the caches for the axis maps.
 */
#include "platform/software_device/quad_path.h"

#include <algorithm>

namespace vintrel::software_device {
namespace {

// Orders the ends by position and moves the texture coordinates with them, so a mirrored quad from
// 512 to 0 with coordinates 0 to 64 becomes 0 to 512 with 64 to 0.
AxisSpan Span(std::int64_t position0, std::int64_t coordinate0, std::int64_t position1, std::int64_t coordinate1,
              std::int32_t size) {
  if (position0 <= position1) {
    return {position0, position1, coordinate0, coordinate1, size};
  }
  return {position1, position0, coordinate1, coordinate0, size};
}

// Multiplying by 255 in Scale255 returns the other operand unchanged, so white diffuse lets texels
// be used as stored.
bool IsWhite(std::uint32_t argb) { return (argb & 0x00FFFFFFU) == 0x00FFFFFFU; }

// With these factors alpha 255 gives weights 255 and 0, which writes the source, and alpha 0 gives
// 0 and 255, which leaves the frame. The copying loops below depend on this.
bool IsSourceOver(const BlendState& blend) {
  return blend.Enabled && blend.Source == D3DBLEND_SRCALPHA && blend.Destination == D3DBLEND_INVSRCALPHA;
}

}  // namespace

// The matcher lives for one call, so snapped texture coordinates are not reused from one quad to
// the next.
bool MatchAxisAlignedQuad(const std::array<VertexRecord, 4>& strip, std::int32_t textureWidth,
                          std::int32_t textureHeight, AxisAlignedQuad& quad) {
  QuadMatcher matcher;
  return matcher.Match(strip, textureWidth, textureHeight, quad);
}

// The result is filled in only on success; a false return leaves `quad` as it was. White is not
// required here, only one colour shared by the four vertices.
bool QuadMatcher::Match(const std::array<VertexRecord, 4>& strip, std::int32_t textureWidth,
                        std::int32_t textureHeight, AxisAlignedQuad& quad) {
  const auto& [a, b, c, d] = strip;
  if (a.Diffuse != b.Diffuse || a.Diffuse != c.Diffuse || a.Diffuse != d.Diffuse) {
    return false;
  }
  // Equal coordinates snap to equal positions, so the records are compared.
  StripCorners corners;
  if (!FindStripCorners(strip, corners)) {
    return false;
  }
  const VertexRecord* columnEnd = corners.ColumnEnd;
  const VertexRecord* rowEnd = corners.RowEnd;

  // The texture size belongs to the mapping because the snapped values are scaled by it.
  const Mapping mapping{a.Tu, columnEnd->Tu, a.Tv, rowEnd->Tv, textureWidth, textureHeight};
  if (!(mapping == last_)) {
    last_ = mapping;
    // The range result is stored with the mapping, so a repeated mapping that was out of range is
    // refused without being snapped again.
    lastInRange_ = AllSnapped(
        Snap(static_cast<double>(a.Tu) * textureWidth, kMaxTexelCoordinate, kSubtexelScale, snappedU0_),
        Snap(static_cast<double>(columnEnd->Tu) * textureWidth, kMaxTexelCoordinate, kSubtexelScale, snappedU1_),
        Snap(static_cast<double>(a.Tv) * textureHeight, kMaxTexelCoordinate, kSubtexelScale, snappedV0_),
        Snap(static_cast<double>(rowEnd->Tv) * textureHeight, kMaxTexelCoordinate, kSubtexelScale, snappedV1_));
  }
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  const bool inRange = AllSnapped(Snap(a.Sx, kMaxScreenCoordinate, kSubpixelScale, x0),
                                  Snap(columnEnd->Sx, kMaxScreenCoordinate, kSubpixelScale, x1),
                                  Snap(a.Sy, kMaxScreenCoordinate, kSubpixelScale, y0),
                                  Snap(rowEnd->Sy, kMaxScreenCoordinate, kSubpixelScale, y1)) &&
                       lastInRange_;
  if (!inRange) {
    return false;  // the general path leaves such triangles out
  }
  quad.Columns = Span(x0, snappedU0_, x1, snappedU1_, textureWidth);
  quad.Rows = Span(y0, snappedV0_, y1, snappedV1_, textureHeight);
  quad.Diffuse = a.Diffuse;
  // The winding of (a, b, c): with b across and c down it is that of the
  // rectangle's width times its height, the other way round its negative.
  // The second triangle runs the strip backwards and so has the same.
  const std::int64_t area = (x1 - x0) * (y1 - y0);
  // Only the sign and zero matter to the culling test in DrawAxisAlignedQuad.
  quad.Area = columnEnd == &b ? area : -area;
  return true;
}

// Returns the rectangle of pixels that may have changed, or default bounds when the quad is culled
// or covers nothing in the frame.
PixelBounds DrawAxisAlignedQuad(Frame& frame, const DrawContext& context, const AxisAlignedQuad& quad,
                                AxisMapCache& columnMaps, AxisMapCache& rowMaps) {
  if (quad.Area == 0 || (context.CullMode == D3DCULL_CCW && quad.Area < 0) ||
      (context.CullMode == D3DCULL_CW && quad.Area > 0)) {
    return {};
  }
  const AxisMap columns = columnMaps.Map(quad.Columns, Frame::kWidth);
  const AxisMap rows = rowMaps.Map(quad.Rows, Frame::kHeight);
  if (columns.Texels.empty() || rows.Texels.empty()) {
    return {};
  }
  const auto width = static_cast<int>(columns.Texels.size());
  const auto height = static_cast<int>(rows.Texels.size());
  // The far edges are exclusive: first column 10 with three texels gives 10 to 13.
  const PixelBounds bounds{columns.FirstPixel, rows.FirstPixel, columns.FirstPixel + width,
                           rows.FirstPixel + height};
  std::uint16_t* const topLeft = frame.Pixels.data() + rows.FirstPixel * Frame::kWidth + columns.FirstPixel;
  const std::int32_t* const texelColumns = columns.Texels.data();

  const SoftwareTexture* texture = context.Texture;
  if (texture == nullptr) {
    // Alpha is 255 rather than the diffuse alpha, because a missing texture acts as opaque white;
    // source-over blending therefore writes the colour unchanged.
    const Channels source{255, (quad.Diffuse >> 16U) & 0xFFU, (quad.Diffuse >> 8U) & 0xFFU, quad.Diffuse & 0xFFU};
    for (int y = 0; y < height; ++y) {
      std::uint16_t* out = topLeft + y * Frame::kWidth;
      for (int x = 0; x < width; ++x) out[x] = BlendPixel(source, out[x], context.Blend);
    }
    return bounds;
  }

  const std::int32_t textureWidth = texture->Texels().Width;
  const std::uint32_t* const argb = texture->Texels().Argb.data();
  const std::uint16_t* const opaque = texture->Texels565().data();
  const bool white = IsWhite(quad.Diffuse);
  // Covered pixels can be overwritten without reading the frame when blending is off, whatever the
  // texel alpha, or when source-over meets a fully opaque texture.
  const bool copies = white && (!context.Blend.Enabled || (IsSourceOver(context.Blend) && texture->AllOpaque()));
  const bool keyed = white && IsSourceOver(context.Blend);
  const bool binary = keyed && texture->AlphaIsAllOrNothing();

  // A row pattern touches eight pixels even if the quad is narrower, so all eight must lie inside
  // the row. Quads too close to the right edge go through the loops below.
  if ((copies || binary) && columns.Narrow != 0 && texture->Texels().Height <= kNarrowTexels &&
      columns.FirstPixel + kNarrowPixels <= Frame::kWidth) {
    // Rows of a narrow quad over a small texture, from patterns worked out once.
    const bool opaqueOnly = binary && !copies;
    for (int y = 0; y < height; ++y) {
      // Texel rows can repeat or run backwards, so the pattern is chosen for each frame row
      // through the row map.
      ApplyRowPattern(texture->NarrowRow(columns.Narrow, rows.Texels[static_cast<std::size_t>(y)], opaqueOnly),
                      topLeft + y * Frame::kWidth);
    }
    return bounds;
  }

  for (int y = 0; y < height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(rows.Texels[static_cast<std::size_t>(y)]) *
                                 static_cast<std::size_t>(textureWidth);
    std::uint16_t* out = topLeft + y * Frame::kWidth;
    if (copies) {
      // Each pixel takes its texel's own 16-bit form.
      const std::uint16_t* from = opaque + rowStart;
      for (int x = 0; x < width; ++x) out[x] = from[texelColumns[x]];
    } else if (binary) {
      // Each texel is opaque or clear: select without a branch.
      const std::uint16_t* from = opaque + rowStart;
      const std::uint16_t* mask = texture->OpaqueMask().data() + rowStart;
      for (int x = 0; x < width; ++x) {
        const auto column = static_cast<std::size_t>(texelColumns[x]);
        // A mask of 0xFFFF takes the texel and 0 keeps the frame's pixel.
        out[x] = static_cast<std::uint16_t>((from[column] & mask[column]) | (out[x] & ~mask[column]));
      }
    } else if (keyed) {
      // Opaque texels are written as they are, clear ones leave the frame.
      const std::uint32_t* from = argb + rowStart;
      const std::uint16_t* fromOpaque = opaque + rowStart;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t texel = from[texelColumns[x]];
        const std::uint32_t alpha = texel >> 24U;
        if (alpha == 255U) {
          out[x] = fromOpaque[texelColumns[x]];
        } else if (alpha != 0U) {
          // Partly transparent texels need real blending: red 255 at alpha 128 over black gives
          // (255 * 128 + 127) / 255 = 128, stored as 16 in five bits. StageZero is skipped because
          // the diffuse colour is white here.
          out[x] = BlendPixel(Unpack(texel), out[x], context.Blend);
        }
      }
    } else {
      // Tinted quads and the remaining blend modes come here, where each pixel goes through both
      // the texture stage and the blend.
      const std::uint32_t* from = argb + rowStart;
      for (int x = 0; x < width; ++x) {
        out[x] = BlendPixel(StageZero(from[texelColumns[x]], quad.Diffuse), out[x], context.Blend);
      }
    }
  }
  return bounds;
}

}  // namespace vintrel::software_device
