#pragma once
// Along one axis of an axis-aligned textured rectangle, the texel row or
// column that each covered pixel takes. Rectangles of the same size, offset
// within a pixel and texture span map alike wherever they lie, so the maps
// are kept and shared: many quads of one size and mapping use the same few.

#include <cstdint>
#include <span>
#include <vector>

namespace vintrel::software_device {

// One axis of a rectangle: it covers the pixel centres c with
// Start <= c < End (1/256 pixel); the texture coordinate (1/256 texel) is
// StartCoordinate at Start and EndCoordinate at End; the texture has Size
// texels along the axis and wraps.
struct AxisSpan {
  std::int64_t Start, End;
  std::int64_t StartCoordinate, EndCoordinate;
  std::int32_t Size;

  friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// The texels of a span of at most kNarrowPixels pixels along a texture of at
// most kNarrowTexels texels, two bits each, with their count from bit 16:
// what a narrow quad's rows are looked up by. 0 for any other span.
inline constexpr int kNarrowPixels = 8;
inline constexpr std::int32_t kNarrowTexels = 4;
using NarrowTexels = std::uint32_t;

struct AxisMap {
  int FirstPixel = 0;                    // first covered pixel inside [0, limit)
  std::span<const std::int32_t> Texels;  // one per covered pixel from FirstPixel on
  NarrowTexels Narrow = 0;               // non-zero when all covered pixels lie inside [0, limit)
};

class AxisMapCache {
 public:
  AxisMapCache();

  // The covered pixels of `span` inside [0, limit) with their texels. The
  // result stays valid until the next call.
  AxisMap Map(const AxisSpan& span, int limit);

 private:
  static constexpr int kOffsets = 256;  // of the first covered centre past Start
  static constexpr std::size_t kFamilies = 8;
  static constexpr std::int64_t kLongestKept = 4096;  // covered pixels

  // Spans alike but for where the first pixel centre falls.
  struct Family {
    std::int64_t Length = -1;
    std::int64_t StartCoordinate = 0, EndCoordinate = 0;
    std::int32_t Size = 0;
    std::vector<std::uint8_t> Known = std::vector<std::uint8_t>(kOffsets);
    std::vector<std::vector<std::int32_t>> Texels = std::vector<std::vector<std::int32_t>>(kOffsets);
    std::vector<NarrowTexels> Narrow = std::vector<NarrowTexels>(kOffsets);
  };

  Family& FamilyOf(std::int64_t length, std::int64_t startCoordinate, std::int64_t endCoordinate, std::int32_t size);

  std::vector<Family> families_;
  std::size_t lastUsed_ = 0;
  std::size_t nextReplaced_ = 0;
  std::vector<std::int32_t> scratch_;
};

// The texel of pixel `pixel` along `span`, computed on its own; the maps
// hold exactly these values.
std::int32_t TexelAt(const AxisSpan& span, std::int64_t pixel);

}  // namespace vintrel::software_device
