#pragma once
// A texture of the composing device: 32-bit ARGB texels in memory, with the
// 16-bit form the device writes for opaque texels worked out once.

#include <cstdint>
#include <vector>

#include "platform/directx.h"
#include "platform/picture.h"
#include "platform/software_device/row_patterns.h"

namespace vintrel::software_device {

// The largest texture side the composing device takes, as the hardware of
// its kind did: its frame is 640 x 480, so no more could ever be seen, and a
// texture costs at most 32 MB however large its picture.
inline constexpr std::int32_t kMaxTextureSide = 2048;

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
  // Every texel has alpha 0 or 255, as after a colour key.
  bool AlphaIsAllOrNothing() const { return allOrNothing_; }
  // 0xFFFF for each texel of alpha 255, 0 for the others; empty where every
  // texel is opaque (AllOpaque), which is never drawn through a mask.
  const std::vector<std::uint16_t>& OpaqueMask() const { return opaqueMask_; }
  // Rows of narrow quads over this texture, worked out as they are first drawn.
  const RowPattern& NarrowRow(NarrowTexels columns, std::int32_t textureRow, bool opaqueOnly) const {
    return rowPatterns_.Pattern(columns, textureRow, opaqueOnly, texels565_, opaqueMask_, texels_.Width);
  }

 private:
  Picture texels_;
  std::vector<std::uint16_t> texels565_;
  std::vector<std::uint16_t> opaqueMask_;
  bool allOpaque_ = true;
  bool allOrNothing_ = true;
  mutable RowPatternCache rowPatterns_;  // a cache: what is drawn never depends on it
};

}  // namespace vintrel::software_device
