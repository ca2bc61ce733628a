#include "platform/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/picture_errors.h"
#include "platform/picture_kinds.h"
#include "platform/stb_decoding.h"

namespace vintrel {
namespace {

constexpr std::uint32_t kLongestChunk = 0x7FFFFFFFU;

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24U | static_cast<std::uint32_t>(name[1]) << 16U |
         static_cast<std::uint32_t>(name[2]) << 8U | static_cast<std::uint32_t>(name[3]);
}
constexpr std::uint32_t kHeader = ChunkType("IHDR");
constexpr std::uint32_t kPalette = ChunkType("PLTE");
constexpr std::uint32_t kTransparency = ChunkType("tRNS");
constexpr std::uint32_t kImageData = ChunkType("IDAT");
constexpr std::uint32_t kEnd = ChunkType("IEND");

std::uint32_t Big16(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 8U | static_cast<std::uint32_t>(bytes[1]);
}
std::uint32_t Big32(const std::uint8_t* bytes) { return Big16(bytes) << 16U | Big16(bytes + 2); }

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };

struct Header {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Depth = 0;  // bits a sample
  ColourType Colour = kGrey;
  bool Interlaced = false;

  [[nodiscard]] std::uint32_t Samples() const {
    switch (Colour) {
      case kRgb:
        return 3;
      case kGreyAlpha:
        return 2;
      case kRgba:
        return 4;
      case kGrey:
      case kIndexed:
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

// One of the seven Adam7 passes, or the whole picture when not interlaced.
struct Pass {
  std::uint32_t X0, Y0, XStep, YStep;
  std::uint32_t Width, Height;  // pixels in it
};

std::vector<Pass> PassesOf(const Header& header) {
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
std::uint64_t InflatedBytes(const Header& header, const std::vector<Pass>& passes) {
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

// The file's bytes in order, chunk by chunk.
class ChunkReader {
 public:
  explicit ChunkReader(PictureReader& reader) : reader_(reader) {}

  void ReadExactly(std::span<std::uint8_t> into, const char* where) {
    if (reader_.Read(into) != into.size()) {
      RefusePicture(reader_.What(), std::string("ends inside its ") + where + ".");
    }
    read_ += into.size();
  }
  void Skip(std::uint64_t count, const char* where) {
    std::array<std::uint8_t, 4096> scratch{};
    while (count > 0) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
      ReadExactly(std::span(scratch).first(part), where);
      count -= part;
    }
  }
  // What the file has left after what was read, by the size it had when
  // it was opened.
  [[nodiscard]] std::uint64_t Left() const {
    return reader_.FileSize() > read_ ? reader_.FileSize() - read_ : 0;
  }
  [[nodiscard]] const std::string& What() const { return reader_.What(); }

 private:
  PictureReader& reader_;
  std::uint64_t read_ = 0;
};

struct Chunk {
  std::uint32_t Length = 0;
  std::uint32_t Type = 0;
};

Chunk NextChunk(ChunkReader& in) {
  std::array<std::uint8_t, 8> bytes{};
  in.ReadExactly(bytes, "chunks (there is no IEND chunk)");
  const Chunk chunk{Big32(bytes.data()), Big32(bytes.data() + 4)};
  // Nothing is made for a chunk that the file can't hold. IEND's length is
  // not looked at: nothing of it is read.
  if (chunk.Type != kEnd && (chunk.Length > kLongestChunk || chunk.Length > in.Left())) {
    RefusePicture(in.What(), "is damaged: a chunk claims " + std::to_string(chunk.Length) +
                                 " bytes, more than the " + std::to_string(in.Left()) +
                                 " the file has left.");
  }
  return chunk;
}

std::string NameOf(std::uint32_t type) {
  std::string name;
  for (const unsigned shift : {24U, 16U, 8U, 0U}) {
    const auto c = static_cast<char>(type >> shift);
    name += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return name;
}

Header ReadHeader(ChunkReader& in, const PictureSize& size) {
  std::array<std::uint8_t, 8> signature{};
  in.ReadExactly(signature, "PNG signature");
  if (!StartsAsPng(signature)) RefusePicture(in.What(), "is not a PNG picture.");
  const Chunk chunk = NextChunk(in);
  if (chunk.Type != kHeader || chunk.Length != 13) {
    RefusePicture(in.What(), "is a PNG picture without its header chunk first.");
  }
  std::array<std::uint8_t, 13 + 4> fields{};  // and the CRC, which is not checked
  in.ReadExactly(fields, "PNG header");
  Header header;
  header.Width = Big32(fields.data());
  header.Height = Big32(fields.data() + 4);
  header.Depth = fields[8];
  header.Colour = static_cast<ColourType>(fields[9]);
  const auto depthIsOneOf = [&](std::initializer_list<std::uint32_t> depths) {
    return std::find(depths.begin(), depths.end(), header.Depth) != depths.end();
  };
  bool known = false;
  switch (fields[9]) {
    case kGrey:
      known = depthIsOneOf({1, 2, 4, 8, 16});
      break;
    case kIndexed:
      known = depthIsOneOf({1, 2, 4, 8});
      break;
    case kRgb:
    case kGreyAlpha:
    case kRgba:
      known = depthIsOneOf({8, 16});
      break;
    default:
      break;
  }
  if (!known) {
    RefusePicture(in.What(), "is damaged or of a kind that can't be read: colour type " +
                                 std::to_string(fields[9]) + " at " + std::to_string(header.Depth) +
                                 " bits is no PNG picture.");
  }
  if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1) {
    RefusePicture(in.What(),
                  "is damaged or of a kind that can't be read: its header asks for a compression, "
                  "filter or interlace method PNG doesn't have.");
  }
  header.Interlaced = fields[12] == 1;
  if (header.Width != static_cast<std::uint32_t>(size.Width) ||
      header.Height != static_cast<std::uint32_t>(size.Height)) {
    RefusePicture(in.What(), "is damaged: its picture is not of the size its header gives.");
  }
  return header;
}

// What the chunks before the image data say about colours.
struct Colours {
  std::vector<std::array<std::uint8_t, 4>> Palette;  // RGBA
  bool Keyed = false;                                // a tRNS colour for types 0 and 2
  std::array<std::uint32_t, 3> Key{};                // 16-bit samples as they are, others stretched to 8 bits
};

void ReadPalette(ChunkReader& in, const Chunk& chunk, const Header& header, Colours& colours) {
  if (chunk.Length % 3 != 0 || chunk.Length > 256 * 3 || chunk.Length == 0) {
    RefusePicture(in.What(), "is damaged: its palette is " + std::to_string(chunk.Length) + " bytes long.");
  }
  std::vector<std::uint8_t> bytes(chunk.Length);
  in.ReadExactly(bytes, "palette");
  if (header.Colour != kIndexed) return;  // only a suggestion for other types
  colours.Palette.clear();
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    colours.Palette.push_back({bytes[at], bytes[at + 1], bytes[at + 2], 0xFF});
  }
}

void ReadTransparency(ChunkReader& in, const Chunk& chunk, const Header& header, Colours& colours) {
  if (header.Colour == kGreyAlpha || header.Colour == kRgba) {
    RefusePicture(in.What(), "is damaged: a picture with alpha has a transparency chunk.");
  }
  if (header.Colour == kIndexed && colours.Palette.empty()) {
    RefusePicture(in.What(), "is damaged: its transparency comes before its palette.");
  }
  const std::size_t most = header.Colour == kIndexed ? colours.Palette.size() : header.Samples() * 2;
  if (chunk.Length > most || (header.Colour != kIndexed && chunk.Length != most)) {
    RefusePicture(in.What(),
                  "is damaged: its transparency chunk is " + std::to_string(chunk.Length) + " bytes long.");
  }
  std::vector<std::uint8_t> bytes(chunk.Length);
  in.ReadExactly(bytes, "transparency chunk");
  if (header.Colour == kIndexed) {
    for (std::size_t k = 0; k < bytes.size(); ++k) colours.Palette[k][3] = bytes[k];
    return;
  }
  // Up to 8 bits a sample, the key is compared with the sample stretched to
  // 8 bits (a key beyond the depth's range, which no encoder writes, by its
  // low bits).
  constexpr std::array<std::uint32_t, 9> kStretch{0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 0x01};
  for (std::uint32_t k = 0; k < header.Samples(); ++k) {
    const std::uint32_t value = Big16(bytes.data() + 2 * k);
    colours.Key[k] = header.Depth == 16 ? value : ((value & 0xFFU) * kStretch[header.Depth]) & 0xFFU;
  }
  colours.Keyed = true;
}

// Appends an IDAT chunk's data; the first one reserves room for whatever of
// the file is left, so that the data is never copied as it grows.
void ReadImageData(ChunkReader& in, const Chunk& chunk, std::vector<std::uint8_t>& data) {
  if (data.empty()) data.reserve(static_cast<std::size_t>(in.Left()));
  const std::size_t at = data.size();
  data.resize(at + chunk.Length);
  in.ReadExactly(std::span(data).subspan(at), "image data");
}

// The rows inflated from the image data: the header's, never more.
PixelBlock InflateRows(ChunkReader& in, std::vector<std::uint8_t> data, std::uint64_t wanted) {
  if (data.empty()) RefusePicture(in.What(), "is damaged: it holds no image data.");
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
    RefusePicture(in.What(),
                  std::string("is damaged: its image data can't be inflated (the decoder says \"") +
                      inflated.Stopped + "\").");
  }
  RefusePicture(in.What(), "is damaged: its image data ends before its last row (" +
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
  RowConverter(const Header& header, const Colours& colours) : header_(header), colours_(colours) {}

  void Convert(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out, std::size_t outStep) const {
    const std::uint32_t depth = header_.Depth;
    // The common kinds the short way.
    if (depth == 8 && header_.Colour == kRgba && outStep == 4) {
      std::memcpy(out, row, static_cast<std::size_t>(pixels) * 4);
      return;
    }
    if (depth == 8 && header_.Colour == kRgb && !colours_.Keyed) {
      for (std::uint32_t x = 0; x < pixels; ++x, out += outStep, row += 3)
        Put(out, row[0], row[1], row[2], 0xFF);
      return;
    }
    for (std::uint32_t x = 0; x < pixels; ++x, out += outStep) {
      switch (header_.Colour) {
        case kGrey: {
          const std::uint32_t grey = Sample(row, x, depth);
          const auto value = Eight(grey, depth);
          Put(out, value, value, value, colours_.Keyed && KeyOf(grey, depth) == colours_.Key[0] ? 0 : 0xFF);
          break;
        }
        case kRgb: {
          const std::uint32_t r = Sample(row, 3 * x, depth), g = Sample(row, 3 * x + 1, depth),
                              b = Sample(row, 3 * x + 2, depth);
          const bool keyed = colours_.Keyed && KeyOf(r, depth) == colours_.Key[0] &&
                             KeyOf(g, depth) == colours_.Key[1] && KeyOf(b, depth) == colours_.Key[2];
          Put(out, Eight(r, depth), Eight(g, depth), Eight(b, depth), keyed ? 0 : 0xFF);
          break;
        }
        case kIndexed: {
          const std::uint32_t index = Sample(row, x, depth);
          // An index past the palette's end shows opaque black.
          static constexpr std::array<std::uint8_t, 4> kBeyond{0, 0, 0, 0xFF};
          const auto& entry = index < colours_.Palette.size() ? colours_.Palette[index] : kBeyond;
          Put(out, entry[0], entry[1], entry[2], entry[3]);
          break;
        }
        case kGreyAlpha: {
          const auto value = Eight(Sample(row, 2 * x, depth), depth);
          Put(out, value, value, value, Eight(Sample(row, 2 * x + 1, depth), depth));
          break;
        }
        case kRgba:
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
    if (depth == 16) return Big16(row + 2 * static_cast<std::size_t>(index));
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

  const Header& header_;
  const Colours& colours_;
};

}  // namespace

DecodedPixels DecodePng(PictureReader& reader, const PictureSize& size) {
  ChunkReader in(reader);
  const Header header = ReadHeader(in, size);
  Colours colours;
  std::vector<std::uint8_t> data;
  for (Chunk chunk = NextChunk(in); chunk.Type != kEnd; chunk = NextChunk(in)) {
    if (chunk.Type == kImageData) {
      if (header.Colour == kIndexed && colours.Palette.empty()) {
        RefusePicture(in.What(), "is damaged: its image data comes before its palette.");
      }
      ReadImageData(in, chunk, data);
    } else if (chunk.Type == kPalette) {
      if (!data.empty()) RefusePicture(in.What(), "is damaged: its palette comes after its image data.");
      ReadPalette(in, chunk, header, colours);
    } else if (chunk.Type == kTransparency) {
      if (!data.empty()) RefusePicture(in.What(), "is damaged: its transparency comes after its image data.");
      ReadTransparency(in, chunk, header, colours);
    } else if (chunk.Type == kHeader) {
      RefusePicture(in.What(), "is damaged: it has a second header.");
    } else if ((chunk.Type & 0x20000000U) == 0) {  // a critical chunk: the picture can't be shown without it
      RefusePicture(in.What(), "is a PNG picture of a kind that can't be read (it has a \"" +
                                   NameOf(chunk.Type) + "\" chunk).");
    } else {
      in.Skip(chunk.Length, "chunks");  // of no concern here
    }
    in.Skip(4, "chunks");  // the CRC, not checked
  }

  const std::vector<Pass> passes = PassesOf(header);
  const std::uint64_t rowsBytes = InflatedBytes(header, passes);
  const PixelBlock rows = InflateRows(in, std::move(data), rowsBytes);

  DecodedPixels decoded;
  decoded.Width = static_cast<std::int32_t>(header.Width);
  decoded.Height = static_cast<std::int32_t>(header.Height);
  // Every pixel is written: the passes cover each once.
  decoded.Rgba = AllocateBlock(static_cast<std::uint64_t>(header.Width) * header.Height * 4, Cleared::No);
  const RowConverter converter(header, colours);
  const std::size_t step = header.FilterStep();
  std::uint8_t* at = rows.get();
  for (const Pass& pass : passes) {
    const auto rowBytes = static_cast<std::size_t>(header.RowBytes(pass.Width));
    const std::uint8_t* prior = nullptr;
    for (std::uint32_t y = 0; y < pass.Height; ++y, at += rowBytes + 1) {
      std::uint8_t* row = at + 1;
      Unfilter(*at, row, prior, rowBytes, step, in.What());
      prior = row;
      const std::size_t outY = pass.Y0 + static_cast<std::size_t>(y) * pass.YStep;
      std::uint8_t* out = decoded.Rgba.get() + (outY * header.Width + pass.X0) * 4;
      converter.Convert(row, pass.Width, out, static_cast<std::size_t>(pass.XStep) * 4);
    }
  }
  return decoded;
}

}  // namespace vintrel
