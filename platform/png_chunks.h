#pragma once
// A PNG file's chunks as the decoder needs them: the header, the palette
// and transparency, and the image data, still compressed. Nothing is made
// for a chunk the file can't hold; CRCs are not checked, and ancillary
// chunks (gamma, colour profiles, text) are passed over.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture.h"
#include "platform/picture_reader.h"

namespace vintrel {

enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Indexed = 3, GreyAlpha = 4, Rgba = 6 };

struct PngHeader {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Depth = 0;  // bits a sample
  PngColour Colour = PngColour::Grey;
  bool Interlaced = false;

  [[nodiscard]] std::uint32_t Samples() const {
    switch (Colour) {
      case PngColour::Rgb:
        return 3;
      case PngColour::GreyAlpha:
        return 2;
      case PngColour::Rgba:
        return 4;
      case PngColour::Grey:
      case PngColour::Indexed:
        break;
    }
    return 1;
  }
  // A row's bytes after its filter byte, for `width` pixels.
  [[nodiscard]] std::uint64_t RowBytes(std::uint64_t width) const {
    return (width * Samples() * Depth + 7) / 8;
  }
  // The filters' distance back to the same sample of the pixel before.
  [[nodiscard]] std::size_t FilterStep() const { return std::max<std::size_t>(1, Samples() * Depth / 8); }
};

// What the chunks before the image data say about colours.
struct PngColours {
  std::vector<std::array<std::uint8_t, 4>> Palette;  // RGBA
  bool Keyed = false;                                // grey and RGB: a tRNS colour
  std::array<std::uint32_t, 3> Key{};                // 16-bit samples as they are, others stretched to 8 bits
};

struct PngContents {
  PngHeader Header;
  PngColours Colours;
  std::vector<std::uint8_t> ImageData;  // the zlib stream of every IDAT chunk in turn
};

// The chunks of `reader`'s file up to IEND, whose header gave `size`. A
// damaged file throws D3DXERR_INVALIDDATA saying what is wrong with it.
PngContents ReadPngChunks(PictureReader& reader, const PictureSize& size);

}  // namespace vintrel
