#include "platform/software_device/quad_path.h"

#include <algorithm>

namespace vintrel::software_device {
namespace {

std::int64_t DoubledArea(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

AxisSpan Span(std::int64_t position0, std::int64_t coordinate0, std::int64_t position1, std::int64_t coordinate1,
              std::int32_t size) {
  if (position0 <= position1) {
    return {position0, position1, coordinate0, coordinate1, size};
  }
  return {position1, position0, coordinate1, coordinate0, size};
}

bool IsWhite(std::uint32_t argb) { return (argb & 0x00FFFFFFU) == 0x00FFFFFFU; }

bool IsSourceOver(const BlendState& blend) {
  return blend.Enabled && blend.Source == D3DBLEND_SRCALPHA && blend.Destination == D3DBLEND_INVSRCALPHA;
}

}  // namespace

std::optional<AxisAlignedQuad> MatchAxisAlignedQuad(const std::array<RasterVertex, 4>& strip,
                                                    std::int32_t textureWidth, std::int32_t textureHeight) {
  const auto& [a, b, c, d] = strip;
  if (a.Diffuse != b.Diffuse || a.Diffuse != c.Diffuse || a.Diffuse != d.Diffuse) {
    return std::nullopt;
  }
  AxisAlignedQuad quad;
  // The strip's triangles are (a, b, c) and (b, d, c); b-c is the diagonal.
  if (a.Y == b.Y && c.Y == d.Y && a.X == c.X && b.X == d.X && a.U == c.U && b.U == d.U && a.V == b.V &&
      c.V == d.V) {
    quad.Columns = Span(a.X, a.U, b.X, b.U, textureWidth);
    quad.Rows = Span(a.Y, a.V, c.Y, c.V, textureHeight);
  } else if (a.X == b.X && c.X == d.X && a.Y == c.Y && b.Y == d.Y && a.U == b.U && c.U == d.U && a.V == c.V &&
             b.V == d.V) {
    quad.Columns = Span(a.X, a.U, c.X, c.U, textureWidth);
    quad.Rows = Span(a.Y, a.V, b.Y, b.V, textureHeight);
  } else {
    return std::nullopt;
  }
  quad.Diffuse = a.Diffuse;
  quad.Area = DoubledArea(a, b, c);
  if (quad.Area != DoubledArea(b, d, c)) {
    return std::nullopt;  // cannot happen for a rectangle; the general path decides then
  }
  return quad;
}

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
  const PixelBounds bounds{columns.FirstPixel, rows.FirstPixel, columns.FirstPixel + width,
                           rows.FirstPixel + height};
  std::uint16_t* const topLeft = frame.Pixels.data() + rows.FirstPixel * Frame::kWidth + columns.FirstPixel;
  const std::int32_t* const texelColumns = columns.Texels.data();

  const SoftwareTexture* texture = context.Texture;
  if (texture == nullptr) {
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
  const bool copies = white && (!context.Blend.Enabled || (IsSourceOver(context.Blend) && texture->AllOpaque()));
  const bool keyed = white && IsSourceOver(context.Blend);

  for (int y = 0; y < height; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(rows.Texels[static_cast<std::size_t>(y)]) *
                                 static_cast<std::size_t>(textureWidth);
    std::uint16_t* out = topLeft + y * Frame::kWidth;
    if (copies) {
      // Each pixel takes its texel's own 16-bit form.
      const std::uint16_t* from = opaque + rowStart;
      for (int x = 0; x < width; ++x) out[x] = from[texelColumns[x]];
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
          out[x] = BlendPixel(Unpack(texel), out[x], context.Blend);
        }
      }
    } else {
      const std::uint32_t* from = argb + rowStart;
      for (int x = 0; x < width; ++x) {
        out[x] = BlendPixel(StageZero(from[texelColumns[x]], quad.Diffuse), out[x], context.Blend);
      }
    }
  }
  return bounds;
}

}  // namespace vintrel::software_device
