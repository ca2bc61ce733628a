#include "platform/software_device/axis_map.h"

#include <algorithm>

#include "platform/software_device/raster_vertex.h"
#include "platform/software_device/wide_arithmetic.h"

namespace vintrel::software_device {
namespace {

std::int64_t FirstCoveredPixel(std::int64_t start) {
  return FloorQuotient(start + kSubpixelScale - 1, kSubpixelScale);
}

// Texel for the centre `offset` (1/256 pixel) past the span's start: the
// interpolated coordinate, exactly, rounded down to a whole texel and wrapped.
std::int32_t TexelAtOffset(std::int64_t offset, std::int64_t length, std::int64_t startCoordinate,
                           std::int64_t endCoordinate, std::int32_t size) {
  const std::int64_t numerator = startCoordinate * length + (endCoordinate - startCoordinate) * offset;
  return static_cast<std::int32_t>(Modulo(FloorQuotient(numerator, length * kSubtexelScale), size));
}

std::size_t SlotOf(std::int64_t offset, std::int64_t length, std::int64_t startCoordinate,
                   std::int64_t endCoordinate, std::int32_t size, std::size_t slots) {
  auto h = static_cast<std::uint64_t>(offset);
  for (std::int64_t part : {length, startCoordinate, endCoordinate, static_cast<std::int64_t>(size)}) {
    h = (h ^ static_cast<std::uint64_t>(part)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29U;
  }
  return static_cast<std::size_t>(h % slots);
}

}  // namespace

std::int32_t TexelAt(const AxisSpan& span, std::int64_t pixel) {
  return TexelAtOffset(pixel * kSubpixelScale - span.Start, span.End - span.Start, span.StartCoordinate,
                       span.EndCoordinate, span.Size);
}

AxisMapCache::AxisMapCache() : entries_(kSlots), scratch_(4096) {}

AxisMap AxisMapCache::Map(const AxisSpan& span, int limit) {
  const std::int64_t first = FirstCoveredPixel(span.Start);
  const std::int64_t end = FirstCoveredPixel(span.End);  // one past the last covered pixel
  const std::int64_t visibleFirst = std::max<std::int64_t>(first, 0);
  const std::int64_t visibleEnd = std::min<std::int64_t>(end, limit);
  if (visibleFirst >= visibleEnd) {
    return {};
  }
  const auto visibleCount = static_cast<std::size_t>(visibleEnd - visibleFirst);

  // With wrapping, whole turns of the texture change no texel.
  const std::int64_t turn = static_cast<std::int64_t>(span.Size) * kSubtexelScale;
  const std::int64_t shift = FloorQuotient(span.StartCoordinate, turn) * turn;
  const Key key{first * kSubpixelScale - span.Start, span.End - span.Start, span.StartCoordinate - shift,
                span.EndCoordinate - shift, span.Size};
  const std::int64_t count = end - first;

  if (count > kLongestKept) {
    scratch_.resize(std::max(scratch_.size(), visibleCount));
    for (std::size_t k = 0; k < visibleCount; ++k) {
      scratch_[k] = TexelAt(span, visibleFirst + static_cast<std::int64_t>(k));
    }
    return {static_cast<int>(visibleFirst), std::span<const std::int32_t>(scratch_.data(), visibleCount)};
  }

  Entry& entry = entries_[SlotOf(key.Offset, key.Length, key.StartCoordinate, key.EndCoordinate, key.Size,
                                 entries_.size())];
  if (!(entry.Identity == key)) {
    entry.Identity = key;
    entry.Texels.resize(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
      entry.Texels[static_cast<std::size_t>(k)] =
          TexelAtOffset(key.Offset + k * kSubpixelScale, key.Length, key.StartCoordinate, key.EndCoordinate, key.Size);
    }
  }
  return {static_cast<int>(visibleFirst),
          std::span<const std::int32_t>(entry.Texels.data() + (visibleFirst - first), visibleCount)};
}

}  // namespace vintrel::software_device
