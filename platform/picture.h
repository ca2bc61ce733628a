#pragma once
// The picture step behind texture loading, shared by every backend: check a
// picture file before it is read and its header before it is decoded,
// decode it by its content, turn colour-keyed texels transparent, and resize
// by point sampling.

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace vintrel {

// What a picture file may be: well above any real backdrop, and far below
// what would exhaust the memory of a 32-bit process.
inline constexpr std::uint64_t kMaxPictureFileBytes = 64ULL << 20U;  // 64 MB
inline constexpr std::int32_t kMaxPictureSide = 16384;                // pixels

// 32-bit ARGB texels (alpha in the top byte), rows top to bottom.
struct Picture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Argb;
};

// Reads and decodes the file at a native path. A missing or unreadable file,
// or one that holds no picture, throws vintrel::Error with a negative status
// and a description that names the file; memory that can't be had throws
// the runtime's 7 "Out of memory".
Picture LoadPicture(const std::string& path);

// The gate before a file is read: a file larger than kMaxPictureFileBytes
// throws vintrel::Error (D3DXERR_INVALIDDATA). `what` names the file, quoted.
void CheckPictureFileSize(std::uint64_t bytes, const std::string& what);

// The gate before decoding: the picture's size as its BMP or PNG header
// gives it, read without the decoder. A header that is cut short, a size of
// nothing or less, a side above kMaxPictureSide, or more pixels than the
// file could hold throws vintrel::Error (D3DXERR_INVALIDDATA) saying which,
// in plain words.
struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, const std::string& what);

// Decodes picture bytes once they have passed both gates; throws
// vintrel::Error (D3DXERR_INVALIDDATA) when they hold no picture, and the
// runtime's 7 "Out of memory" when its texels don't fit in memory.
Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what);

// Texels of exactly `colorKey` (ARGB) become transparent black (0). A key of
// 0 means no colour key.
void ApplyColorKey(Picture& picture, std::uint32_t colorKey);

// Point-sampled resize: each target texel takes the source texel under its
// centre.
Picture ResizePointSampled(const Picture& source, std::int32_t width, std::int32_t height);

// The runtime's 7 "Out of memory" for the picture file `what` (quoted).
[[nodiscard]] Error PictureOutOfMemory(const std::string& what);

// Runs one step of loading the picture file `what`; memory that can't be
// had (std::bad_alloc) becomes PictureOutOfMemory, so that it reaches the
// set-up failure box like any other failure of texture loading.
template <typename Step>
decltype(auto) WithPictureMemory(const std::string& what, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    throw PictureOutOfMemory(what);
  }
}

}  // namespace vintrel
