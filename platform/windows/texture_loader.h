#pragma once
// Texture loading from picture files, in place of D3DX 8 (which this
// platform lacks): the shared picture step decodes, colour-keys and resizes;
// the texels are then copied into a managed Direct3D texture.

#include "platform/directx.h"

namespace vintrel::windows_backend {

class WindowsTextureLoader final : public D3DX8 {
 public:
  // D3DX's defaults: the picture's size rounded up to powers of two, a full
  // mipmap chain, the file's format, the managed pool, no colour key.
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                          std::string_view srcFile) override;
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFileEx(const std::shared_ptr<Direct3DDevice8>& device,
                                                            std::string_view srcFile, std::int32_t width,
                                                            std::int32_t height, std::int32_t mipLevels,
                                                            std::int32_t usage, std::int32_t format,
                                                            std::int32_t pool, std::int32_t filter,
                                                            std::int32_t mipFilter, std::uint32_t colorKey,
                                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette) override;
};

}  // namespace vintrel::windows_backend
