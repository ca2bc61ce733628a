#pragma once
// The texture loader of the composing device: pictures from files, decoded by
// their content, colour-keyed and point-sampled to the texture's size by the
// shared picture step.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directx.h"

namespace vintrel::software_device {

class SoftwareD3DX8 final : public D3DX8 {
 public:
  // toNativePath turns the program's path into one the file system knows;
  // identity when empty.
  explicit SoftwareD3DX8(std::function<std::string(std::string_view)> toNativePath = {});

  // The picture at its own size, no colour key. Every texture is held to
  // kMaxTextureSide a side (software_texture.h): a larger picture is
  // point-sampled down to it, as D3DX fits a texture to its device.
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                          std::string_view srcFile) override;

  // width/height D3DX_DEFAULT or 0 take the picture's own size; anything else
  // is point-sampled to that size. Texels of exactly colorKey (ARGB) in the
  // picture become transparent black; 0 means no key. srcInfo, when given,
  // receives the picture's own facts; no palette is ever written, as no
  // palette format is. Arguments the device cannot honour throw
  // D3DERR_INVALIDCALL. Both raise what the picture step raises
  // (platform/picture.h): memory that can't be had anywhere in loading is
  // E_OUTOFMEMORY.
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFileEx(
      const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile, std::int32_t width,
      std::int32_t height, std::int32_t mipLevels, std::int32_t usage, std::int32_t format, std::int32_t pool,
      std::int32_t filter, std::int32_t mipFilter, std::uint32_t colorKey, D3DXIMAGE_INFO* srcInfo,
      PALETTEENTRY* palette) override;

 private:
  std::string NativePath(std::string_view srcFile) const;

  std::function<std::string(std::string_view)> toNativePath_;
};

}  // namespace vintrel::software_device
