#pragma once
// Along one axis of an axis-aligned textured rectangle, the texel row or
// column that each covered pixel takes. Rectangles of the same size, offset
// within a pixel and texture span map alike wherever they lie, so the maps
// are kept and shared: every flake of a frame uses the same few.

#include <cstdint>
#include <span>
#include <vector>

namespace vintrel::software_device {

// One axis of a rectangle: it covers the pixel centres c with
// Start <= c < End (1/256 pixel); the texture coordinate (1/256 texel) is
// StartCoordinate at Start and EndCoordinate at End; the texture has Size
// texels along the axis and wraps.
struct AxisSpan {
  std::int64_t Start = 0, End = 0;
  std::int64_t StartCoordinate = 0, EndCoordinate = 0;
  std::int32_t Size = 1;

  friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

struct AxisMap {
  int FirstPixel = 0;                // first covered pixel inside [0, limit)
  std::span<const std::int32_t> Texels;  // one per covered pixel from FirstPixel on
};

class AxisMapCache {
 public:
  AxisMapCache();

  // The covered pixels of `span` inside [0, limit) with their texels. The
  // result stays valid until the next call.
  AxisMap Map(const AxisSpan& span, int limit);

 private:
  struct Key {
    std::int64_t Offset = -1;  // of the first covered centre past Start, 0..255
    std::int64_t Length = 0;
    std::int64_t StartCoordinate = 0, EndCoordinate = 0;
    std::int32_t Size = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key Identity;
    std::vector<std::int32_t> Texels;
  };

  static constexpr std::size_t kSlots = 2048;
  static constexpr std::int64_t kLongestKept = 4096;  // covered pixels

  std::vector<Entry> entries_;
  std::vector<std::int32_t> scratch_;
};

// The texel of pixel `pixel` along `span`, computed on its own; the maps
// hold exactly these values.
std::int32_t TexelAt(const AxisSpan& span, std::int64_t pixel);

}  // namespace vintrel::software_device
