#pragma once
// What the picture step takes from stb_image (Debian's libstb-dev): its BMP
// reader and its inflater. Only here is stb_image compiled.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/picture_decoder.h"
#include "platform/picture_reader.h"

namespace vintrel {

// The BMP picture of `reader`'s file. Damage throws D3DXERR_INVALIDDATA
// with the decoder's reason; memory the decoder can't have throws
// E_OUTOFMEMORY_STATUS (PictureOutOfMemory).
DecodedPixels DecodeBmp(PictureReader& reader);

// A zlib stream inflated into `out`, no further than its end: a stream that
// holds more stops there. How many bytes came out, and why it stopped before
// the stream's end, if it did (nullptr: the stream ended). A stream that
// stops early may have put up to 65,535 bytes more into `out` than it
// counts.
struct Inflated {
  std::size_t Bytes = 0;
  const char* Stopped = nullptr;
};
Inflated Inflate(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out);

// The most an inflation writes at once: a stored block. An output buffer
// this much longer than what is wanted holds all of it when it stops full.
inline constexpr std::size_t kInflateReach = 65535;

}  // namespace vintrel
