/*
 * Builds the keep mask and pixel words for one texture row, packing four 16-bit pixels into each
 * 64-bit word. Pixels past the covered count, and clear texels when opaqueOnly is set, keep the
 * frame.
 */
#include "platform/software_device/row_patterns.h"

namespace vintrel::software_device {

RowPattern RowPatternCache::Build(NarrowTexels columns, std::int32_t textureRow, bool opaqueOnly,
                                  const std::vector<std::uint16_t>& texels565,
                                  const std::vector<std::uint16_t>& opaqueMask, std::int32_t textureWidth) {
  RowPattern pattern;
  const auto count = static_cast<int>(columns >> 16U);
  const std::size_t rowStart = static_cast<std::size_t>(textureRow) * static_cast<std::size_t>(textureWidth);
  for (int k = 0; k < kNarrowPixels; ++k) {
    const auto word = static_cast<std::size_t>(k / 4);
    const unsigned shift = 16U * static_cast<unsigned>(k % 4);
    std::uint64_t keep = 0xFFFFU;
    std::uint64_t pixel = 0;
    if (k < count) {
      // Two bits per pixel pick a texel from 0 to 3 within the row.
      const std::size_t texel = rowStart + ((columns >> (2U * static_cast<unsigned>(k))) & 3U);
      const bool written = !opaqueOnly || opaqueMask[texel] != 0;
      keep = written ? 0 : 0xFFFFU;
      pixel = written ? texels565[texel] : 0;
    }
    // Pixel 5 lands in word 1, shifted by 16 bits.
    pattern.Keep[word] |= keep << shift;
    pattern.Pixels[word] |= pixel << shift;
  }
  return pattern;
}

}  // namespace vintrel::software_device
