#pragma once
// The picture step as a texture loader uses it: D3DX's rules for the size,
// the colour key and the source information, the same for every backend.
// Kept apart from picture.h so that it needs no DirectX header.

#include <cstdint>
#include <string>

#include "platform/directx.h"
#include "platform/picture.h"

namespace vintrel {

// What a texture loader asks of the picture: D3DX's rules, the same for
// every backend.
struct TextureRequest {
  std::int32_t Width = 0;   // 0 or less: the picture's own (D3DX_DEFAULT is -1)
  std::int32_t Height = 0;
  std::uint32_t ColorKey = 0;     // ARGB; 0: none. Applied to the picture's own pixels.
  bool PowerOfTwo = false;        // sizes taken from the picture round up to powers of two
  std::int32_t MaxSide = 0;       // the device's largest texture side; 0: no limit of its own
};

// The texture's top level and what the file held.
struct TexturePicture {
  Picture Texels;          // at the texture's size, colour key applied
  D3DXIMAGE_INFO Source;   // the picture's own size; A8R8G8B8 when it has transparency, else X8R8G8B8
};

// The texture's size for a picture of sourceWidth x sourceHeight: the size
// asked for, or the picture's own (rounded up to a power of two where the
// device needs it); then each side held to the device's largest, as D3DX
// fits a texture to its device.
struct TextureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
[[nodiscard]] TextureSize FitTexture(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                     const TextureRequest& request);

// Reads, checks, decodes and samples the picture of `file` (named `what`,
// quoted) for a texture. Refusals and damage throw D3DXERR_INVALIDDATA
// saying why; memory that can't be had anywhere on the way, the decoder's
// included, throws E_OUTOFMEMORY_STATUS (PictureOutOfMemory).
TexturePicture LoadTexturePicture(PictureFile& file, const std::string& what, const TextureRequest& request);

}  // namespace vintrel
