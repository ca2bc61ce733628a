#pragma once
// A texture of the composing device: 32-bit ARGB texels in memory, with the
// 16-bit form the device writes for opaque texels worked out once.

#include <cstdint>
#include <vector>

#include "platform/directx.h"
#include "platform/picture.h"

namespace vintrel::software_device {

class SoftwareTexture final : public Direct3DTexture8 {
 public:
  // Throws vintrel::Error(D3DERR_INVALIDCALL) for an empty picture or one
  // whose texel count does not match its size.
  explicit SoftwareTexture(Picture texels);

  const Picture& Texels() const { return texels_; }
  // Each texel as R5G6B5, the same row-major order.
  const std::vector<std::uint16_t>& Texels565() const { return texels565_; }
  // Every texel has alpha 255.
  bool AllOpaque() const { return allOpaque_; }

 private:
  Picture texels_;
  std::vector<std::uint16_t> texels565_;
  bool allOpaque_ = true;
};

}  // namespace vintrel::software_device
