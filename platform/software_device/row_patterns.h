#pragma once
// A row of a narrow quad over an opaque or colour-keyed texture, worked out
// once: the 16-bit pixels it writes and the frame pixels it keeps, eight to a
// row. Applying it is two and-or steps on 64-bit words. Kept per texture and
// looked up by the texels the row covers, so a row is only ever reused for
// the very same texels.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/software_device/axis_map.h"

namespace vintrel::software_device {

struct RowPattern {
  std::array<std::uint64_t, 2> Pixels{};
  std::array<std::uint64_t, 2> Keep{};
};

// Writes the pattern into the eight pixels from `out` on.
inline void ApplyRowPattern(const RowPattern& pattern, std::uint16_t* out) {
  std::array<std::uint64_t, 2> frame;
  std::memcpy(frame.data(), out, sizeof frame);
  frame[0] = (frame[0] & pattern.Keep[0]) | pattern.Pixels[0];
  frame[1] = (frame[1] & pattern.Keep[1]) | pattern.Pixels[1];
  std::memcpy(out, frame.data(), sizeof frame);
}

class RowPatternCache {
 public:
  // `opaqueOnly`: clear texels leave the frame (source-over blending of a
  // texture whose alpha is 0 or 255); otherwise every covered pixel is written.
  // Texture rows up to kNarrowTexels - 1.
  const RowPattern& Pattern(NarrowTexels columns, std::int32_t textureRow, bool opaqueOnly,
                            const std::vector<std::uint16_t>& texels565, const std::vector<std::uint16_t>& opaqueMask,
                            std::int32_t textureWidth) {
    const std::uint32_t key = columns | static_cast<std::uint32_t>(textureRow) << 20U | (opaqueOnly ? 1U << 22U : 0U);
    Entry& entry = entries_[(key * 2654435761U) >> (32U - kEntryBits)];
    if (entry.Key != key) {
      entry.Key = key;
      entry.Pattern = Build(columns, textureRow, opaqueOnly, texels565, opaqueMask, textureWidth);
    }
    return entry.Pattern;
  }

 private:
  static RowPattern Build(NarrowTexels columns, std::int32_t textureRow, bool opaqueOnly,
                          const std::vector<std::uint16_t>& texels565, const std::vector<std::uint16_t>& opaqueMask,
                          std::int32_t textureWidth);

  struct Entry {
    std::uint32_t Key = 0;  // no real key is 0: it holds a count
    RowPattern Pattern;
  };
  static constexpr unsigned kEntryBits = 12;
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kEntryBits);
};

}  // namespace vintrel::software_device
