#pragma once
// How one pixel is worked out, the same on every drawing path.
//
// Colours are 8 bits a channel while they are combined. A 16-bit pixel is
// widened by repeating its top bits (31 -> 255, 63 -> 255), and a result is
// narrowed by keeping the top bits (no rounding, no dithering). Widening then
// narrowing gives back the pixel exactly, so a fully transparent texel leaves
// the frame bit-exact, and a fully opaque one writes its own 16-bit form.
//
// Stage 0 multiplies texture colour by diffuse colour and takes alpha from the
// texture alone; with no texture the texture acts as opaque white. Blending
// is src * srcFactor + dst * destFactor.

#include <algorithm>
#include <cstdint>

#include "platform/directx.h"

namespace vintrel::software_device {

struct BlendState {
  bool Enabled = false;
  std::int32_t Source = D3DBLEND_ONE;
  std::int32_t Destination = D3DBLEND_ZERO;

  friend bool operator==(const BlendState&, const BlendState&) = default;
};

inline constexpr bool IsSupportedBlend(std::int32_t blend) {
  return blend == D3DBLEND_ZERO || blend == D3DBLEND_ONE || blend == D3DBLEND_SRCALPHA ||
         blend == D3DBLEND_INVSRCALPHA;
}

inline constexpr std::uint16_t To565(std::uint32_t argb) {
  return static_cast<std::uint16_t>(((argb >> 8U) & 0xF800U) | ((argb >> 5U) & 0x07E0U) | ((argb >> 3U) & 0x001FU));
}

struct Channels {
  std::uint32_t A = 0, R = 0, G = 0, B = 0;
};

inline constexpr Channels Unpack(std::uint32_t argb) {
  return {argb >> 24U, (argb >> 16U) & 0xFFU, (argb >> 8U) & 0xFFU, argb & 0xFFU};
}

inline constexpr Channels Widen565(std::uint16_t pixel) {
  const std::uint32_t r = (pixel >> 11U) & 0x1FU;
  const std::uint32_t g = (pixel >> 5U) & 0x3FU;
  const std::uint32_t b = pixel & 0x1FU;
  return {255, (r << 3U) | (r >> 2U), (g << 2U) | (g >> 4U), (b << 3U) | (b >> 2U)};
}

inline constexpr std::uint16_t Narrow565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint16_t>(((r >> 3U) << 11U) | ((g >> 2U) << 5U) | (b >> 3U));
}

// x * y / 255, rounded to nearest; exact at 0 and 255.
inline constexpr std::uint32_t Scale255(std::uint32_t x, std::uint32_t y) { return (x * y + 127U) / 255U; }

inline constexpr std::uint32_t Factor(std::int32_t blend, std::uint32_t sourceAlpha) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return 0;
    case D3DBLEND_SRCALPHA:
      return sourceAlpha;
    case D3DBLEND_INVSRCALPHA:
      return 255U - sourceAlpha;
    default:  // D3DBLEND_ONE; the device accepts no other value.
      return 255;
  }
}

// Texture colour times diffuse colour, alpha from the texture.
inline constexpr Channels StageZero(std::uint32_t texelArgb, std::uint32_t diffuseArgb) {
  const Channels t = Unpack(texelArgb);
  const Channels d = Unpack(diffuseArgb);
  return {t.A, Scale255(t.R, d.R), Scale255(t.G, d.G), Scale255(t.B, d.B)};
}

inline constexpr std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t fs, std::uint32_t d, std::uint32_t fd) {
  return std::min<std::uint32_t>(255U, (s * fs + d * fd + 127U) / 255U);
}

// The pixel that a fragment of colour `source` leaves over `destination`.
inline constexpr std::uint16_t BlendPixel(const Channels& source, std::uint16_t destination,
                                          const BlendState& blend) {
  if (!blend.Enabled) {
    return Narrow565(source.R, source.G, source.B);
  }
  const std::uint32_t fs = Factor(blend.Source, source.A);
  const std::uint32_t fd = Factor(blend.Destination, source.A);
  const Channels d = Widen565(destination);
  return Narrow565(BlendChannel(source.R, fs, d.R, fd), BlendChannel(source.G, fs, d.G, fd),
                   BlendChannel(source.B, fs, d.B, fd));
}

// The texture acts as this texel where none is set.
inline constexpr std::uint32_t kNoTextureTexel = 0xFFFFFFFFU;

}  // namespace vintrel::software_device
