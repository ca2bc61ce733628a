#pragma once
// What a draw call takes from the device state, and the pixels it touched.

#include <algorithm>
#include <cstdint>

#include "platform/directx.h"
#include "platform/software_device/pixel_rules.h"
#include "platform/software_device/software_texture.h"

namespace vintrel::software_device {

struct DrawContext {
  const SoftwareTexture* Texture = nullptr;  // none: the diffuse colour alone
  BlendState Blend;
  std::int32_t CullMode = D3DCULL_CCW;
};

// Half-open pixel rectangle [X0, X1) x [Y0, Y1).
struct PixelBounds {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  int Area() const { return Empty() ? 0 : (X1 - X0) * (Y1 - Y0); }
  friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

inline PixelBounds Union(const PixelBounds& a, const PixelBounds& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

}  // namespace vintrel::software_device
