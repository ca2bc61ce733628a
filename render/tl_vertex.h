#pragma once
// The pre-transformed vertex every quad of the saver is made of: screen
// pixels, a diffuse and a specular colour, one pair of texture coordinates.

#include <cstddef>
#include <cstdint>

#include "platform/directx.h"

namespace vintrel {

struct TLVertex {
  float sx = 0.0F;
  float sy = 0.0F;
  float sz = 0.0F;
  float rhw = 0.0F;
  std::uint32_t color = 0;
  std::uint32_t specular = 0;
  float tu = 0.0F;
  float tv = 0.0F;
};

// The vertex format of TLVertex: position with rhw, diffuse, specular, one
// texture coordinate pair, in the order the fields lie in memory.
inline constexpr std::int32_t FVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

static_assert(FVF_TLVERTEX == 452);
static_assert(sizeof(TLVertex) == 32);
static_assert(offsetof(TLVertex, sx) == 0 && offsetof(TLVertex, sy) == 4);
static_assert(offsetof(TLVertex, sz) == 8 && offsetof(TLVertex, rhw) == 12);
static_assert(offsetof(TLVertex, color) == 16 && offsetof(TLVertex, specular) == 20);
static_assert(offsetof(TLVertex, tu) == 24 && offsetof(TLVertex, tv) == 28);

}  // namespace vintrel
