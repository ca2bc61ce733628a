#include "platform/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/picture_errors.h"
#include "platform/png_chunks.h"
#include "platform/stb_decoding.h"

namespace vintrel {
namespace {

// One of the seven Adam7 passes, or the whole picture when not interlaced.
struct Pass {
  std::uint32_t X0, Y0, XStep, YStep;
  std::uint32_t Width, Height;  // pixels in it
};

std::vector<Pass> PassesOf(const PngHeader& header) {
  if (!header.Interlaced) {
    return {{0, 0, 1, 1, header.Width, header.Height}};
  }
  constexpr std::array<std::array<std::uint32_t, 4>, 7> kAdam7{{
      {0, 0, 8, 8},
      {4, 0, 8, 8},
      {0, 4, 4, 8},
      {2, 0, 4, 4},
      {0, 2, 2, 4},
      {1, 0, 2, 2},
      {0, 1, 1, 2},
  }};
  std::vector<Pass> passes;
  for (const auto& [x0, y0, xStep, yStep] : kAdam7) {
    const std::uint32_t width = header.Width > x0 ? (header.Width - x0 + xStep - 1) / xStep : 0;
    const std::uint32_t height = header.Height > y0 ? (header.Height - y0 + yStep - 1) / yStep : 0;
    if (width > 0 && height > 0) passes.push_back({x0, y0, xStep, yStep, width, height});
  }
  return passes;
}

// What the image data inflates to: each pass's rows, each with its filter byte.
std::uint64_t InflatedBytes(const PngHeader& header, const std::vector<Pass>& passes) {
  std::uint64_t bytes = 0;
  for (const Pass& pass : passes) bytes += (header.RowBytes(pass.Width) + 1) * pass.Height;
  return bytes;
}

enum class Cleared : bool { No, Yes };

PixelBlock AllocateBlock(std::uint64_t bytes, Cleared cleared) {
  if (bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  const auto size = static_cast<std::size_t>(bytes);
  PixelBlock block(
      static_cast<std::uint8_t*>(cleared == Cleared::Yes ? std::calloc(size, 1) : std::malloc(size)));
  if (!block) throw std::bad_alloc();
  return block;
}

// The rows inflated from the image data: the header's, never more.
PixelBlock InflateRows(const std::string& what, std::vector<std::uint8_t> data, std::uint64_t wanted) {
  if (data.empty()) RefusePicture(what, "is damaged: it holds no image data.");
  if (wanted + kInflateReach > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    throw std::bad_alloc();  // the inflater counts in int; no picture of the gate's needs that much
  }
  // Cleared: the inflater takes a distance of 0 (a damaged stream) as a copy
  // of what is there, which must not be what an earlier picture left.
  PixelBlock rows = AllocateBlock(wanted + kInflateReach, Cleared::Yes);
  const Inflated inflated =
      Inflate(data, std::span(rows.get(), static_cast<std::size_t>(wanted + kInflateReach)));
  if (inflated.Bytes >= wanted) return rows;  // what came after the rows, if anything, is not looked at
  if (inflated.Stopped != nullptr) {
    RefusePicture(what, std::string("is damaged: its image data can't be inflated (the decoder says \"") +
                            inflated.Stopped + "\").");
  }
  RefusePicture(what, "is damaged: its image data ends before its last row (" +
                          std::to_string(inflated.Bytes) + " of " + std::to_string(wanted) + " bytes).");
}

std::uint8_t Paeth(std::uint8_t left, std::uint8_t up, std::uint8_t upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left);
  const int toUp = std::abs(estimate - up);
  const int toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes a row's filter in place. `prior` is the row above, unfiltered; a
// pass's first row has none, which the filters take as a row of zeros.
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t bytes,
              std::size_t step, const std::string& what) {
  enum : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };
  if (filter > kPaeth) {
    RefusePicture(what,
                  "is damaged: a row has filter " + std::to_string(filter) + ", which PNG doesn't have.");
  }
  const auto add = [row](std::size_t k, unsigned value) {
    row[k] = static_cast<std::uint8_t>(row[k] + value);
  };
  if (prior == nullptr) {
    // Up adds nothing; Paeth takes the left byte, as Sub does.
    if (filter == kSub || filter == kPaeth) {
      for (std::size_t k = step; k < bytes; ++k) add(k, row[k - step]);
    } else if (filter == kAverage) {
      for (std::size_t k = step; k < bytes; ++k) add(k, row[k - step] >> 1U);
    }
    return;
  }
  const std::size_t first = std::min(step, bytes);  // the first pixel's bytes: nothing to their left
  switch (filter) {
    case kSub:
      for (std::size_t k = step; k < bytes; ++k) add(k, row[k - step]);
      break;
    case kUp:
      for (std::size_t k = 0; k < bytes; ++k) add(k, prior[k]);
      break;
    case kAverage:
      for (std::size_t k = 0; k < first; ++k) add(k, prior[k] >> 1U);
      for (std::size_t k = step; k < bytes; ++k) add(k, (row[k - step] + prior[k]) >> 1U);
      break;
    case kPaeth:
      for (std::size_t k = 0; k < first; ++k) add(k, prior[k]);
      for (std::size_t k = step; k < bytes; ++k) add(k, Paeth(row[k - step], prior[k], prior[k - step]));
      break;
    default:
      break;
  }
}

// One unfiltered row of a pass to RGBA pixels `XStep` apart from `out` on.
class RowConverter {
 public:
  RowConverter(const PngHeader& header, const PngColours& colours) : header_(header), colours_(colours) {}

  void Convert(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out, std::size_t outStep) const {
    const std::uint32_t depth = header_.Depth;
    // The common kinds the short way.
    if (depth == 8 && header_.Colour == PngColour::Rgba && outStep == 4) {
      std::memcpy(out, row, static_cast<std::size_t>(pixels) * 4);
      return;
    }
    if (depth == 8 && header_.Colour == PngColour::Rgb && !colours_.Keyed) {
      for (std::uint32_t x = 0; x < pixels; ++x, out += outStep, row += 3)
        Put(out, row[0], row[1], row[2], 0xFF);
      return;
    }
    for (std::uint32_t x = 0; x < pixels; ++x, out += outStep) {
      switch (header_.Colour) {
        case PngColour::Grey: {
          const std::uint32_t grey = Sample(row, x, depth);
          const auto value = Eight(grey, depth);
          Put(out, value, value, value, colours_.Keyed && KeyOf(grey, depth) == colours_.Key[0] ? 0 : 0xFF);
          break;
        }
        case PngColour::Rgb: {
          const std::uint32_t r = Sample(row, 3 * x, depth), g = Sample(row, 3 * x + 1, depth),
                              b = Sample(row, 3 * x + 2, depth);
          const bool keyed = colours_.Keyed && KeyOf(r, depth) == colours_.Key[0] &&
                             KeyOf(g, depth) == colours_.Key[1] && KeyOf(b, depth) == colours_.Key[2];
          Put(out, Eight(r, depth), Eight(g, depth), Eight(b, depth), keyed ? 0 : 0xFF);
          break;
        }
        case PngColour::Indexed: {
          const std::uint32_t index = Sample(row, x, depth);
          // An index past the palette's end shows opaque black.
          static constexpr std::array<std::uint8_t, 4> kBeyond{0, 0, 0, 0xFF};
          const auto& entry = index < colours_.Palette.size() ? colours_.Palette[index] : kBeyond;
          Put(out, entry[0], entry[1], entry[2], entry[3]);
          break;
        }
        case PngColour::GreyAlpha: {
          const auto value = Eight(Sample(row, 2 * x, depth), depth);
          Put(out, value, value, value, Eight(Sample(row, 2 * x + 1, depth), depth));
          break;
        }
        case PngColour::Rgba:
          Put(out, Eight(Sample(row, 4 * x, depth), depth), Eight(Sample(row, 4 * x + 1, depth), depth),
              Eight(Sample(row, 4 * x + 2, depth), depth), Eight(Sample(row, 4 * x + 3, depth), depth));
          break;
      }
    }
  }

 private:
  // Sample `index` of a row, samples packed high bits first below 8 bits.
  static std::uint32_t Sample(const std::uint8_t* row, std::uint32_t index, std::uint32_t depth) {
    if (depth == 8) return row[index];
    if (depth == 16) return static_cast<std::uint32_t>(row[2 * index]) << 8U | row[2 * index + 1];
    const std::uint32_t bit = index * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1U << depth) - 1);
  }
  // To 8 bits: 16-bit samples keep their high byte, smaller ones are
  // stretched to 0..255 (grey; an index never comes here).
  static std::uint8_t Eight(std::uint32_t sample, std::uint32_t depth) {
    if (depth == 16) return static_cast<std::uint8_t>(sample >> 8U);
    return static_cast<std::uint8_t>(sample * (255 / ((1U << depth) - 1)));
  }
  // A sample as the tRNS key holds it.
  static std::uint32_t KeyOf(std::uint32_t sample, std::uint32_t depth) {
    return depth == 16 ? sample : Eight(sample, depth);
  }
  static void Put(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
  }

  const PngHeader& header_;
  const PngColours& colours_;
};

}  // namespace

DecodedPixels DecodePng(PictureReader& reader, const PictureSize& size) {
  PngContents png = ReadPngChunks(reader, size);
  const PngHeader& header = png.Header;
  const std::vector<Pass> passes = PassesOf(header);
  const std::uint64_t rowsBytes = InflatedBytes(header, passes);
  const PixelBlock rows = InflateRows(reader.What(), std::move(png.ImageData), rowsBytes);

  DecodedPixels decoded;
  decoded.Width = static_cast<std::int32_t>(header.Width);
  decoded.Height = static_cast<std::int32_t>(header.Height);
  // Every pixel is written: the passes cover each once.
  decoded.Rgba = AllocateBlock(static_cast<std::uint64_t>(header.Width) * header.Height * 4, Cleared::No);
  const RowConverter converter(header, png.Colours);
  const std::size_t step = header.FilterStep();
  std::uint8_t* at = rows.get();
  for (const Pass& pass : passes) {
    const auto rowBytes = static_cast<std::size_t>(header.RowBytes(pass.Width));
    const std::uint8_t* prior = nullptr;
    for (std::uint32_t y = 0; y < pass.Height; ++y, at += rowBytes + 1) {
      std::uint8_t* row = at + 1;
      Unfilter(*at, row, prior, rowBytes, step, reader.What());
      prior = row;
      const std::size_t outY = pass.Y0 + static_cast<std::size_t>(y) * pass.YStep;
      std::uint8_t* out = decoded.Rgba.get() + (outY * header.Width + pass.X0) * 4;
      converter.Convert(row, pass.Width, out, static_cast<std::size_t>(pass.XStep) * 4);
    }
  }
  return decoded;
}

}  // namespace vintrel
