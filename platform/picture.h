#pragma once
// The picture step behind texture loading, shared by every backend: read a
// picture file no further than a picture may be, check its header before it
// is decoded, decode it by its content, turn colour-keyed texels transparent
// and point-sample it to the texture's size. Its pieces: the header gate
// (picture_gate.cpp), the bounded read (picture_reader.h), the decoder
// (picture_decoder.h) and the texture step (texture_picture.h).
//
// Limits: a side of up to kMaxPictureSide pixels and up to kMaxPicturePixels
// pixels in all (8192 x 8192, or any shape of as many); a file of up to
// kMaxPictureFileBytes. Loading needs at its peak, besides the texture, at
// most 12 bytes a pixel for a 16-bit PNG (8 for an 8-bit one, interlaced or
// not, 4 for a BMP) and, for a PNG, its compressed data, which is never
// inflated further than the header's pixels need; the decoded pixels are
// gone once the texture is made.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace vintrel {

inline constexpr std::int32_t kMaxPictureSide = 16384;                 // pixels
inline constexpr std::int64_t kMaxPicturePixels = 8192LL * 8192LL;     // 67,108,864
// The largest file such pixels make: 64 bits a pixel (a 16-bit RGBA PNG
// stored without compression) and room for the rest of a file.
inline constexpr std::uint64_t kMaxPictureFileBytes =
    static_cast<std::uint64_t>(kMaxPicturePixels) * 8U + (16ULL << 20U);  // 528 MB

// 32-bit ARGB texels (alpha in the top byte), rows top to bottom.
struct Picture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Argb;
};

// One picture file as a backend opens it (by its own path rules). Reads
// throw vintrel::Error naming the file and the system's reason.
class PictureFile {
 public:
  virtual ~PictureFile() = default;
  // The file's size as the file system gave it when it was opened.
  [[nodiscard]] virtual std::uint64_t Size() const = 0;
  // Up to into.size() bytes from where the last read ended; 0 at the end.
  virtual std::size_t ReadSome(std::span<std::uint8_t> into) = 0;
};

// The portable file: opened through the C library, which names the
// system's reason when it can't be. A missing file throws
// FILE_NOT_FOUND_STATUS; anything else that can't be read, or is no file,
// throws D3DXERR_INVALIDDATA with the reason. `what` names it, quoted.
class StdioPictureFile final : public PictureFile {
 public:
  StdioPictureFile(const std::string& path, std::string what);
  ~StdioPictureFile() override;
  StdioPictureFile(const StdioPictureFile&) = delete;
  StdioPictureFile& operator=(const StdioPictureFile&) = delete;
  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  std::size_t ReadSome(std::span<std::uint8_t> into) override;

 private:
  std::string what_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

// The picture at a native path at its own size, no colour key.
Picture LoadPicture(const std::string& path);

// The gate before a file is read: a file larger than kMaxPictureFileBytes
// throws vintrel::Error (D3DXERR_INVALIDDATA). `what` names the file, quoted.
void CheckPictureFileSize(std::uint64_t bytes, const std::string& what);

// The gate before decoding: the picture's size as its BMP or PNG header
// gives it, read without the decoder from the file's first bytes (`head`)
// and its size. A header that is cut short, a size of nothing or less, a
// side above kMaxPictureSide, more than kMaxPicturePixels pixels, or more
// pixels than the file could hold throws vintrel::Error
// (D3DXERR_INVALIDDATA) saying which, in plain words.
struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
PictureSize CheckPictureHeader(std::span<const std::uint8_t> head, std::uint64_t fileBytes, const std::string& what);
// The same for a whole file in memory.
PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, const std::string& what);

// Decodes picture bytes in memory at their own size, as LoadTexturePicture
// (texture_picture.h) does a file.
Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what);

// A texel of exactly `colorKey` (ARGB) becomes transparent black (0). A
// key of 0 means no colour key.
[[nodiscard]] constexpr std::uint32_t KeyedTexel(std::uint32_t texel, std::uint32_t colorKey) noexcept {
  return colorKey != 0 && texel == colorKey ? 0U : texel;
}

// Point-sampled resize (platform/point_sampling.h).
Picture ResizePointSampled(const Picture& source, std::int32_t width, std::int32_t height);

// E_OUTOFMEMORY (platform/directx.h) for the picture file `what` (quoted):
// "Out of memory: ...".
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
