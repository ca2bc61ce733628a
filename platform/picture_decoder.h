#pragma once
// The decoder step: the pixels of a picture file whose header has passed
// the gate (picture.h), decoded by the file's content, not its name.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/picture.h"
#include "platform/picture_reader.h"

namespace vintrel {

// Memory the decoders give out, from the C library's allocator.
struct FreeBlock {
  void operator()(void* block) const noexcept { std::free(block); }
};
using PixelBlock = std::unique_ptr<std::uint8_t[], FreeBlock>;

// 8-bit red, green, blue and alpha a pixel, rows top to bottom; pixels
// without alpha in the file have 255.
struct DecodedPixels {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  PixelBlock Rgba;
};

// Decodes the picture of `reader`'s file, whose header gave `size`.
// Damage throws D3DXERR_INVALIDDATA saying why, and so does a picture of
// another size; memory that can't be had, the decoder's own included,
// throws E_OUTOFMEMORY_STATUS (PictureOutOfMemory).
DecodedPixels DecodePixels(PictureReader& reader, const PictureSize& size);

}  // namespace vintrel
