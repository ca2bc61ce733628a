#include "platform/software_device/software_texture.h"

#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/software_device/pixel_rules.h"

namespace vintrel::software_device {

SoftwareTexture::SoftwareTexture(Picture texels) : texels_(std::move(texels)) {
  if (texels_.Width <= 0 || texels_.Height <= 0 ||
      texels_.Argb.size() != static_cast<std::size_t>(texels_.Width) * static_cast<std::size_t>(texels_.Height)) {
    throw Error(D3DERR_INVALIDCALL, "Invalid call: a texture of " + std::to_string(texels_.Width) + " x " +
                                        std::to_string(texels_.Height) + " texels holding " +
                                        std::to_string(texels_.Argb.size()));
  }
  texels565_.reserve(texels_.Argb.size());
  for (std::uint32_t texel : texels_.Argb) {
    const std::uint32_t alpha = texel >> 24U;
    texels565_.push_back(To565(texel));
    allOpaque_ = allOpaque_ && alpha == 255U;
    allOrNothing_ = allOrNothing_ && (alpha == 255U || alpha == 0U);
  }
  // Only a texture with clear texels is ever drawn through its mask: an
  // opaque one (a backdrop, of a frame's size) is copied, and keeps none.
  if (!allOpaque_) {
    opaqueMask_.reserve(texels_.Argb.size());
    for (std::uint32_t texel : texels_.Argb) {
      opaqueMask_.push_back((texel >> 24U) == 255U ? 0xFFFFU : 0U);
    }
  }
}

}  // namespace vintrel::software_device
