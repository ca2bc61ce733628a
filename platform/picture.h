#pragma once
// The picture step behind texture loading, shared by every backend: decode a
// picture file by its content, turn colour-keyed texels transparent, and
// resize by point sampling.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vintrel {

// 32-bit ARGB texels (alpha in the top byte), rows top to bottom.
struct Picture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Argb;
};

// Reads and decodes the file at a native path. A missing or unreadable file,
// or one that holds no picture, throws vintrel::Error with a negative status
// and a description that names the file.
Picture LoadPicture(const std::string& path);

// Decodes picture bytes; throws vintrel::Error (D3DXERR_INVALIDDATA) when
// they hold no picture. `what` names the source in the description.
Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what);

// Texels of exactly `colorKey` (ARGB) become transparent black (0). A key of
// 0 means no colour key.
void ApplyColorKey(Picture& picture, std::uint32_t colorKey);

// Point-sampled resize: each target texel takes the source texel under its
// centre.
Picture ResizePointSampled(const Picture& source, std::int32_t width, std::int32_t height);

}  // namespace vintrel
