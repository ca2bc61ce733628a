/*
 * Turns a span along one axis into a texel index for each visible pixel, in integers throughout.
 * Map clips the span, then either computes a long one into the scratch buffer or looks up a family
 * by length, coordinates and size, and in it a slot by subpixel offset. A slot is filled on first
 * use with every covered pixel, even those outside the limit, so spans clipped differently can
 * share it. The result is a view into this storage, not a copy.
 */
#include "platform/software_device/axis_map.h"

#include <algorithm>

#include "platform/software_device/frame.h"
#include "platform/software_device/raster_vertex.h"
#include "platform/software_device/wide_arithmetic.h"

namespace vintrel::software_device {
namespace {

// Right shifts of negative numbers round down.
std::int64_t FirstCoveredPixel(std::int64_t start) { return (start + kSubpixelScale - 1) >> kSubpixelBits; }

// Texel for the centre `offset` (1/256 pixel) past the span's start: the
// interpolated coordinate, exactly, rounded down to a whole texel and wrapped.
std::int32_t TexelAtOffset(std::int64_t offset, std::int64_t length, std::int64_t startCoordinate,
                           std::int64_t endCoordinate, std::int32_t size) {
  // Dividing once, at the end, avoids rounding twice. With length 512, coordinates 0 to 1024 and
  // offset 128, the numerator is 131072 and the divisor 512 * 256, giving texel 1. The length must
  // not be zero; Map gets here only with a covered pixel, so End is past Start.
  const std::int64_t numerator = startCoordinate * length + (endCoordinate - startCoordinate) * offset;
  return static_cast<std::int32_t>(Modulo(FloorQuotient(numerator, length * kSubtexelScale), size));
}

}  // namespace

std::int32_t TexelAt(const AxisSpan& span, std::int64_t pixel) {
  return TexelAtOffset(pixel * kSubpixelScale - span.Start, span.End - span.Start, span.StartCoordinate,
                       span.EndCoordinate, span.Size);
}

AxisMapCache::AxisMapCache() : families_(kFamilies), scratch_(Frame::kWidth) {}

AxisMapCache::Family& AxisMapCache::FamilyOf(std::int64_t length, std::int64_t startCoordinate,
                                             std::int64_t endCoordinate, std::int32_t size) {
  const auto matches = [&](const Family& family) {
    return family.Length == length && family.StartCoordinate == startCoordinate &&
           family.EndCoordinate == endCoordinate && family.Size == size;
  };
  // An unused family has length -1, which no span with a covered pixel can match.
  for (std::size_t k = 0; k < families_.size(); ++k) {
    if (matches(families_[k])) {
      lastUsed_ = k;
      return families_[k];
    }
  }
  // Replacement goes round in turn, whatever was used recently.
  lastUsed_ = nextReplaced_;
  nextReplaced_ = (nextReplaced_ + 1) % families_.size();
  Family& family = families_[lastUsed_];
  family.Length = length;
  family.StartCoordinate = startCoordinate;
  family.EndCoordinate = endCoordinate;
  family.Size = size;
  // Clearing the flags is enough to retire the old maps: a slot's texels are rewritten before its
  // flag is set again, and the vectors keep their memory.
  std::fill(family.Known.begin(), family.Known.end(), std::uint8_t{0});
  return family;
}

AxisMap AxisMapCache::Map(const AxisSpan& span, int limit) {
  // Both ends round up, which makes the range half-open: Start 128 and End 768 give 1 and 3, so
  // pixels 1 and 2 are covered and the centre at 768 is not.
  const std::int64_t first = FirstCoveredPixel(span.Start);
  const std::int64_t end = FirstCoveredPixel(span.End);  // one past the last covered pixel
  const std::int64_t visibleFirst = std::max<std::int64_t>(first, 0);
  const std::int64_t visibleEnd = std::min<std::int64_t>(end, limit);
  if (visibleFirst >= visibleEnd) {
    return {};
  }
  const auto visibleCount = static_cast<std::size_t>(visibleEnd - visibleFirst);
  const std::int64_t count = end - first;

  // The whole span's count decides, not the visible part, because a slot would have to hold all of
  // it.
  if (count > kLongestKept) {
    scratch_.resize(std::max(scratch_.size(), visibleCount));
    for (std::size_t k = 0; k < visibleCount; ++k) {
      scratch_[k] = TexelAt(span, visibleFirst + static_cast<std::int64_t>(k));
    }
    return {static_cast<int>(visibleFirst), std::span<const std::int32_t>(scratch_.data(), visibleCount)};
  }

  // With wrapping, whole turns of the texture change no texel.
  std::int64_t startCoordinate = span.StartCoordinate;
  std::int64_t endCoordinate = span.EndCoordinate;
  const std::int64_t turn = static_cast<std::int64_t>(span.Size) * kSubtexelScale;
  // Both ends move by the same amount, so the slope is kept. For size 4 a turn is 1024, and -256
  // to 768 becomes 768 to 1792.
  if (startCoordinate < 0 || startCoordinate >= turn) {
    const std::int64_t shift = FloorQuotient(startCoordinate, turn) * turn;
    startCoordinate -= shift;
    endCoordinate -= shift;
  }
  const std::int64_t length = span.End - span.Start;
  Family& last = families_[lastUsed_];
  Family& family = last.Length == length && last.StartCoordinate == startCoordinate &&
                           last.EndCoordinate == endCoordinate && last.Size == span.Size
                       ? last
                       : FamilyOf(length, startCoordinate, endCoordinate, span.Size);
  // `first` was rounded up, so this lies in 0 to 255 and can index the slots.
  const std::int64_t offset = first * kSubpixelScale - span.Start;
  const auto slot = static_cast<std::size_t>(offset);
  std::vector<std::int32_t>& texels = family.Texels[slot];
  NarrowTexels& narrow = family.Narrow[slot];
  if (family.Known[slot] == 0) {
    texels.resize(static_cast<std::size_t>(count));
    const bool packable = count <= kNarrowPixels && span.Size <= kNarrowTexels;
    // Eight texels of two bits fill bits 0 to 15, just below the count. Texels 1, 2, 3 pack to
    // 0x30039; the count keeps the value non-zero even when all texels are 0.
    narrow = packable ? static_cast<NarrowTexels>(count) << 16U : 0U;
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int32_t texel =
          TexelAtOffset(offset + k * kSubpixelScale, length, startCoordinate, endCoordinate, span.Size);
      texels[static_cast<std::size_t>(k)] = texel;
      if (packable) narrow |= static_cast<NarrowTexels>(texel) << (2U * static_cast<unsigned>(k));
    }
    family.Known[slot] = 1;
  }
  // The packed texels start at the first covered pixel, so they would be misaligned for a clipped
  // span and are withheld.
  const bool whole = visibleFirst == first && visibleEnd == end;
  return {static_cast<int>(visibleFirst),
          std::span<const std::int32_t>(texels.data() + (visibleFirst - first), visibleCount),
          whole ? narrow : 0U};
}

}  // namespace vintrel::software_device
