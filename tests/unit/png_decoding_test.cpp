// PNG decoding over PNGs made here from a known picture: every colour type
// and depth, interlaced or not, every row filter; damaged files; and image
// data that holds more than the header's rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/picture.h"

namespace vintrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each cast keeps the low 8 bits, so anything above 0xFFFF would be lost without a word; callers
// pass at most 16 bits.
void PutBig16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8U));
  bytes.push_back(static_cast<std::uint8_t>(value));
}
// The high half goes first, as PNG orders its numbers: 0x01020304 is written as 01 02 03 04.
void PutBig32(Bytes& bytes, std::uint32_t value) {
  PutBig16(bytes, value >> 16U);
  PutBig16(bytes, value & 0xFFFFU);
}

// The checksum that ends each PNG chunk, worked out bit by bit from the low end: the register
// starts as all ones and is inverted when the bytes are done.
std::uint32_t Crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    // 0U - (crc & 1U) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers type and data together, so the two
// are joined first. With a type of four letters a chunk is 12 bytes longer than its data, which
// WithChunk relies on.
void PutChunk(Bytes& png, const std::string& type, const Bytes& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBig32(png, Crc32(typed));
}

// Deflate blocks that store `data` as it is; `last` marks the stream's last.
void PutStoredBlocks(Bytes& stream, const Bytes& data, bool last) {
  // A stored block's length has 16 bits, so longer data is cut: 70000 bytes become blocks of 65535
  // and 4465. The test for at == 0 lets empty data through once, so that it still gives one empty
  // block, which can carry the last mark.
  for (std::size_t at = 0; at < data.size() || at == 0; at += 65535) {
    const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
    // Bit 0 marks the last block and the two type bits above it stay 0, for stored. The rest of
    // the byte is padding, since a stored block's length starts on a whole byte.
    stream.push_back(last && at + length >= data.size() ? 1 : 0);
    stream.push_back(static_cast<std::uint8_t>(length));
    stream.push_back(static_cast<std::uint8_t>(length >> 8U));
    // The length is repeated with its bits inverted, low byte first like the length itself; an
    // inflater compares the two.
    stream.push_back(static_cast<std::uint8_t>(~length));
    stream.push_back(static_cast<std::uint8_t>(~length >> 8U));
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() + static_cast<std::ptrdiff_t>(at + length));
    if (data.empty()) break;
  }
}

// A zlib stream of `data`, stored, with its checksum.
Bytes Zlib(const Bytes& data) {
  // The header names deflate with a 32 KB window. Read as one number, 0x7801 is 30721, or 31 times
  // 991, and zlib needs that multiple of 31.
  Bytes stream{0x78, 0x01};
  PutStoredBlocks(stream, data, true);
  // Adler-32: a sums the bytes from 1, b sums the values of a. The bytes 1 and 2 give a = 2, b =
  // 2, then a = 4, b = 6, so the checksum is 0x00060004. It is taken over the plain data, not over
  // the blocks.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  PutBig32(stream, b << 16U | a);
  return stream;
}

// The values are PNG's own colour type numbers; PngFile writes them into the header as they stand.
enum Colour : std::uint8_t { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };

// Grey and palette pictures both fall to the default: a palette index is one sample per pixel,
// whatever its entry holds.
std::uint32_t ChannelsOf(Colour colour) {
  switch (colour) {
    case kRgb:
      return 3;
    case kGreyAlpha:
      return 2;
    case kRgba:
      return 4;
    default:
      return 1;
  }
}

// A picture as a PNG stores it: samples of `Depth` bits, and what they mean.
struct PngPicture {
  // Some cases fill these fields by position and others by name in this order, so moving a field
  // means changing those cases too.
  Colour Type = kRgba;
  std::uint32_t Depth = 8;
  bool Interlaced = false;
  std::uint32_t Width = 11;  // with 9 rows: every pass of seven, some cut short
  std::uint32_t Height = 9;
  // Gives the raw sample, not an 8-bit level. Below 8 bits it must fit in Depth, because
  // FilteredRows joins it to its neighbours without a mask.
  std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, std::uint32_t channel)> Sample{};
  Bytes Palette{};       // RGB triples
  Bytes Transparency{};  // the tRNS chunk's data; empty: none
};

// The first pixel of a pass and the distance to the next one, across and down.
struct PassShape {
  std::uint32_t X0, Y0, XStep, YStep;
};
// A picture that isn't interlaced is one pass over every pixel. The seven others are PNG's
// interlacing in its fixed order; at 11 by 9 the second pass holds only x = 4 in each of its rows.
std::vector<PassShape> PassesOf(const PngPicture& picture) {
  if (!picture.Interlaced) return {{0, 0, 1, 1}};
  return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

// Picks the neighbour nearest to left + up - upLeft, and the order of the tests settles ties:
// left, then up, then upLeft. With 8, 11 and 10 the estimate is 9 and the distances are 1, 2 and
// 1, so left wins. The arguments are int because the estimate can leave the range of a byte.
std::uint8_t Paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
            toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// The rows of every pass, each filtered by the next of the five filters in
// turn, with its filter byte first.
Bytes FilteredRows(const PngPicture& picture) {
  const std::uint32_t channels = ChannelsOf(picture.Type);
  // The distance in bytes to the same byte of the pixel before: 6 for RGB at 16 bits. Below 8 bits
  // the division gives 0, and the filters then work on whole neighbouring bytes, hence at least 1.
  const std::size_t step = std::max<std::size_t>(1, channels * picture.Depth / 8);
  Bytes rows;
  // The turn runs on from pass to pass, so a picture of 9 rows in one pass uses 0 to 4 and then 0
  // to 3.
  std::uint8_t filter = 0;
  for (const PassShape& pass : PassesOf(picture)) {
    // Every pass is filtered as a picture of its own, so its first row has a row of zeros above
    // it.
    Bytes prior;
    for (std::uint32_t y = pass.Y0; y < picture.Height; y += pass.YStep) {
      Bytes row;
      std::uint32_t bits = 0;
      std::uint32_t pending = 0;
      for (std::uint32_t x = pass.X0; x < picture.Width; x += pass.XStep) {
        for (std::uint32_t c = 0; c < channels; ++c) {
          const std::uint32_t value = picture.Sample(x, y, c);
          if (picture.Depth == 16) {
            PutBig16(row, value);
          } else {
            // The first pixel ends up in the highest bits: 2-bit samples 1, 2, 3, 0 make 01101100,
            // or 0x6C. The depths are 1, 2, 4 and 8, so the count of bits meets 8 exactly.
            pending = pending << picture.Depth | value;
            bits += picture.Depth;
            if (bits == 8) {
              row.push_back(static_cast<std::uint8_t>(pending));
              bits = pending = 0;
            }
          }
        }
      }
      // A row ends on a whole byte, with the unused low bits zero. Eleven 1-bit pixels leave 3
      // bits over, moved up by 5.
      if (bits > 0) row.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
      // Such a pass, where X0 is not less than the width, puts nothing in the stream, not even a
      // filter byte, and takes no turn of the filters.
      if (row.empty()) break;  // a pass with no pixels in its rows
      if (prior.empty()) prior.assign(row.size(), 0);
      rows.push_back(filter);
      for (std::size_t k = 0; k < row.size(); ++k) {
        const int left = k >= step ? row[k - step] : 0;
        const int upLeft = k >= step ? prior[k - step] : 0;
        // The prediction uses the bytes before filtering, from row and prior, which are what a
        // decoder has restored by then. The average is worked out in int, so 200 and 100 give 150
        // without wrapping.
        const int predicted = filter == 1   ? left
                              : filter == 2 ? prior[k]
                              : filter == 3 ? (left + prior[k]) / 2
                              : filter == 4 ? Paeth(left, prior[k], upLeft)
                                            : 0;
        // The difference wraps at 256, and so does the decoder's sum: 5 less a predicted 250 is
        // stored as 11, and 250 + 11 gives 5 again.
        rows.push_back(static_cast<std::uint8_t>(row[k] - predicted));
      }
      prior = row;
      filter = static_cast<std::uint8_t>((filter + 1) % 5);
    }
  }
  return rows;
}

// Takes the stream apart from the picture, so a test can pair a sound header with image data that
// is short, damaged or too long. The palette comes before the transparency, and both before the
// image data, as PNG orders them.
Bytes PngFile(const PngPicture& picture, const Bytes& stream) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, picture.Width);
  PutBig32(header, picture.Height);
  // The two zeros are the compression and filter methods, for which PNG defines no other value.
  // Depth lands at byte 24 of the file and colour type at 25, where a test below changes them.
  header.insert(header.end(), {static_cast<std::uint8_t>(picture.Depth), picture.Type, 0, 0,
                               static_cast<std::uint8_t>(picture.Interlaced ? 1 : 0)});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "tEXt", {'T', 'i', 't', 'l', 'e', 0, 's', 'n', 'o', 'w'});  // passed over
  if (!picture.Palette.empty()) PutChunk(png, "PLTE", picture.Palette);
  if (!picture.Transparency.empty()) PutChunk(png, "tRNS", picture.Transparency);
  // The data in two chunks, as encoders split it.
  const std::size_t half = stream.size() / 2;
  PutChunk(png, "IDAT", Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(half)));
  PutChunk(png, "IDAT", Bytes(stream.begin() + static_cast<std::ptrdiff_t>(half), stream.end()));
  PutChunk(png, "IEND", {});
  return png;
}

Bytes PngFile(const PngPicture& picture) { return PngFile(picture, Zlib(FilteredRows(picture))); }

// Nothing is masked, so a component above 255 would spill into the next one; callers pass 0 to
// 255.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24U | r << 16U | g << 8U | b;
}

// A sample of `depth` bits for 8-bit `level`: the same level back when
// decoded (16-bit samples keep their high byte; the low one is noise).
std::uint32_t SampleFor(std::uint32_t level, std::uint32_t depth, std::uint32_t x) {
  // For level 0x12 at x = 1 the sample is 0x1235, which decodes to 0x12 again.
  if (depth == 16) return level << 8U | ((x * 53U) & 0xFFU);
  // The divisor is the gap between neighbouring levels: 85 at 2 bits, so level 170 becomes sample
  // 2. At 8 bits it is 1 and the level is the sample.
  return level / (255 / ((1U << depth) - 1));
}
// Levels a sample of `depth` bits can hold exactly.
std::uint32_t LevelAt(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t depth) {
  // At 16 bits there are still 256 levels, since the decoded picture keeps 8 bits. The factors
  // below are odd and the number of levels is a power of two, so neighbouring pixels and channels
  // always differ.
  const std::uint32_t levels = depth >= 8 ? 256 : 1U << depth;
  const std::uint32_t index = (x * 7 + y * 13 + channel * 29) % levels;
  return index * (255 / (levels - 1));
}

struct FormatCase {
  Colour Type;
  std::uint32_t Depth;
};

std::string NameOf(const FormatCase& format, bool interlaced) {
  return "colour type " + std::to_string(format.Type) + ", " + std::to_string(format.Depth) + " bits" +
         (interlaced ? ", interlaced" : "");
}

TEST(PngDecoding, EveryColourTypeAndDepthGivesThePictureBack) {
  // These are all the pairs of colour type and depth that PNG allows.
  const FormatCase formats[] = {{kGrey, 1},       {kGrey, 2},    {kGrey, 4},    {kGrey, 8},
                                {kGrey, 16},      {kRgb, 8},     {kRgb, 16},    {kIndexed, 1},
                                {kIndexed, 2},    {kIndexed, 4}, {kIndexed, 8}, {kGreyAlpha, 8},
                                {kGreyAlpha, 16}, {kRgba, 8},    {kRgba, 16}};
  for (const FormatCase& format : formats) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(NameOf(format, interlaced));
      PngPicture picture{.Type = format.Type, .Depth = format.Depth, .Interlaced = interlaced};
      std::vector<std::uint32_t> expected;
      if (format.Type == kIndexed) {
        // Every entry of the palette, each a colour of its own.
        const std::uint32_t entries = 1U << format.Depth;
        // The casts wrap at 256, as the masks in the expected colours do: entry 10 is 114, 142,
        // 245. The last component alone already tells the entries apart.
        for (std::uint32_t i = 0; i < entries; ++i) {
          picture.Palette.insert(picture.Palette.end(),
                                 {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91),
                                  static_cast<std::uint8_t>(255 - i)});
        }
        // Captured by value, because PngFile calls the function after this block has ended and
        // taken entries with it.
        picture.Sample = [=](std::uint32_t x, std::uint32_t y, std::uint32_t) {
          return (x * 3 + y * 5) % entries;
        };
      } else {
        picture.Sample = [=](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
          return SampleFor(LevelAt(x, y, c, format.Depth), format.Depth, x);
        };
      }
      // The expected pixels come straight from the levels, row by row from the top, never through
      // the packing or filters, and are the same whether the file is interlaced or not.
      for (std::uint32_t y = 0; y < picture.Height; ++y) {
        for (std::uint32_t x = 0; x < picture.Width; ++x) {
          const auto level = [&](std::uint32_t c) { return LevelAt(x, y, c, format.Depth); };
          switch (format.Type) {
            case kGrey:
              expected.push_back(Argb(255, level(0), level(0), level(0)));
              break;
            case kRgb:
              expected.push_back(Argb(255, level(0), level(1), level(2)));
              break;
            case kGreyAlpha:
              expected.push_back(Argb(level(1), level(0), level(0), level(0)));
              break;
            case kRgba:
              expected.push_back(Argb(level(3), level(0), level(1), level(2)));
              break;
            case kIndexed: {
              const std::uint32_t i = (x * 3 + y * 5) % (1U << format.Depth);
              expected.push_back(Argb(255, (i * 37) & 0xFFU, (i * 91) & 0xFFU, 255 - i));
              break;
            }
          }
        }
      }
      // The second argument is how messages name the file, quotes included.
      const Picture decoded = DecodePicture(PngFile(picture), "\"test.png\"");
      EXPECT_EQ(decoded.Width, 11);
      EXPECT_EQ(decoded.Height, 9);
      EXPECT_EQ(decoded.Argb, expected);
    }
  }
}

TEST(PngDecoding, ATransparentColourOrPaletteAlphaBecomesThePixelsAlpha) {
  const auto stripes = [](std::uint32_t x, std::uint32_t, std::uint32_t) { return x % 3; };  // 0, 1, 2, ...
  struct TransparencyCase {
    const char* Name;
    PngPicture Picture;
    std::vector<std::uint32_t> FirstRow;  // of the first three pixels
  };
  // The fields go by position. PNG stores a transparent sample in two bytes at every depth, so {0,
  // 2} is level 2 even at 2 bits, shown as 0xAA. The matching pixel keeps its colour and only
  // loses its alpha. At 16 bits all three samples show as 0x12, yet just 0x1201 matches. A palette
  // has one alpha byte per entry, and an entry without one is opaque.
  const TransparencyCase cases[] = {
      {"grey 8 bits, level 1 clear",
       {kGrey, 8, false, 3, 1, stripes, {}, {0, 1}},
       {0xFF000000U, 0x00010101U, 0xFF020202U}},
      {"grey 2 bits, level 2 clear",
       {kGrey, 2, false, 3, 1, stripes, {}, {0, 2}},
       {0xFF000000U, 0xFF555555U, 0x00AAAAAAU}},
      {"grey 16 bits, the whole sample compared",
       {kGrey,
        16,
        false,
        3,
        1,
        [](std::uint32_t x, std::uint32_t, std::uint32_t) { return 0x1200U + x; },
        {},
        {0x12, 0x01}},
       {0xFF121212U, 0x00121212U, 0xFF121212U}},
      {"RGB 8 bits, one colour clear",
       {kRgb,
        8,
        false,
        3,
        1,
        [](std::uint32_t x, std::uint32_t, std::uint32_t c) { return x + c; },
        {},
        {0, 1, 0, 2, 0, 3}},
       {0xFF000102U, 0x00010203U, 0xFF020304U}},
      {"palette, the first two entries' alpha",
       {kIndexed, 8, false, 3, 1, stripes, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}},
       {0x000A141EU, 0x8028323CU, 0xFF46505AU}},
  };
  for (const TransparencyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodePicture(PngFile(c.Picture), "\"t.png\"").Argb, c.FirstRow);
  }
}

// Image data of rows as the header needs them, then `excess` more bytes
// of stored data, then (if asked) a block of a type deflate doesn't have.
Bytes StreamWithExcess(const PngPicture& picture, std::size_t excess, bool damagedAfter) {
  Bytes stream{0x78, 0x01};
  PutStoredBlocks(stream, FilteredRows(picture), false);
  // Marked as the last block only if no damage follows; otherwise the stream would end properly
  // here and the bad block would not be part of it. No checksum is added in either form.
  PutStoredBlocks(stream, Bytes(excess, 0), !damagedAfter);
  if (damagedAfter) stream.insert(stream.end(), {0x07, 0xFF, 0xFF, 0xFF});  // last, type 3: no such block
  return stream;
}

TEST(PngDecoding, ImageDataBeyondTheHeadersRowsIsNeverInflated) {
  // 640 x 480 RGB. Past the rows a megabyte more, then data that can't be
  // inflated: the picture is whole before it, so it shows as the header
  // says, and the damage beyond is never reached.
  const auto level = [](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    return (x + y * 3 + c * 50) & 0xFFU;
  };
  PngPicture picture{.Type = kRgb, .Width = 640, .Height = 480, .Sample = level};
  // The plain file that isn't interlaced is the measure for both layouts, since interlacing
  // changes the order of the data and not the picture.
  const Picture expected = DecodePicture(PngFile(picture), "\"plain.png\"");
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    picture.Interlaced = interlaced;
    // Damage right after the rows, then harmless extra bytes, then both. The megabyte takes
    // sixteen full stored blocks and one of 16 bytes.
    for (const auto& [excess, damaged] : {std::pair{std::size_t{0}, true}, std::pair{std::size_t{100}, false},
                                          std::pair{std::size_t{1} << 20U, true}}) {
      SCOPED_TRACE(std::to_string(excess) + " bytes more" + (damaged ? ", then damage" : ""));
      const Picture decoded =
          DecodePicture(PngFile(picture, StreamWithExcess(picture, excess, damaged)), "\"excess.png\"");
      EXPECT_EQ(decoded.Width, 640);
      EXPECT_EQ(decoded.Height, 480);
      EXPECT_EQ(decoded.Argb, expected.Argb);
    }
  }
}

// The bytes of `png` with its chunk of `type` (the first one) replaced by
// one of `data`, or left out where `data` is null.
Bytes WithChunk(const Bytes& png, const std::string& type, const Bytes* data) {
  // The 8 bytes of the signature are no chunk, so they are copied first and the walk starts behind
  // them.
  Bytes result(png.begin(), png.begin() + 8);
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = static_cast<std::uint32_t>(png[at]) << 24U |
                                 static_cast<std::uint32_t>(png[at + 1]) << 16U |
                                 static_cast<std::uint32_t>(png[at + 2]) << 8U | png[at + 3];
    const std::string found(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // Length, type and checksum take 12 bytes beside the data. The lengths are followed as they
    // stand, so png must be a well-formed file.
    const std::size_t end = at + 12 + length;
    if (found == type) {
      if (data != nullptr) PutChunk(result, type, *data);
      result.insert(result.end(), png.begin() + static_cast<std::ptrdiff_t>(end), png.end());
      return result;
    }
    result.insert(result.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                  png.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  // Without a chunk of that type the file comes back unchanged.
  return result;
}

TEST(PngDecoding, ADamagedFileIsRefusedSayingWhatIsWrong) {
  const auto column = [](std::uint32_t x, std::uint32_t, std::uint32_t) { return x; };
  const PngPicture rgba{.Type = kRgba, .Width = 4, .Height = 3, .Sample = column};
  PngPicture indexed{.Type = kIndexed, .Width = 4, .Height = 3, .Sample = column};
  // Four entries of three bytes, enough for the indices 0 to 3 that column gives.
  indexed.Palette = Bytes(12, 0x40);
  const Bytes good = PngFile(rgba);
  const Bytes badFilter = [&] {
    Bytes rows = FilteredRows(rgba);
    // The first byte of the rows is the first row's filter, and PNG has only 0 to 4.
    rows[0] = 5;
    return PngFile(rgba, Zlib(rows));
  }();
  const Bytes fewerRows = [&] {
    Bytes rows = FilteredRows(rgba);
    rows.resize(rows.size() - 17);  // the last row's 16 bytes and its filter byte
    return PngFile(rgba, Zlib(rows));
  }();
  const Bytes cannotInflate = [&] {
    Bytes stream{0x78, 0x01};
    const Bytes rows = FilteredRows(rgba);
    // Twenty bytes are the first row's 17 and 3 of the second, so the damage is met before the
    // picture is whole, unlike in the test above.
    PutStoredBlocks(stream, Bytes(rows.begin(), rows.begin() + 20), false);
    stream.insert(stream.end(), {0x07, 0xFF, 0xFF, 0xFF});  // a block of type 3, which deflate doesn't have
    return PngFile(rgba, stream);
  }();
  const Bytes noEnd = WithChunk(good, "IEND", nullptr);
  const Bytes unknownCritical = [&] {
    // IEND has no data, so it is exactly 12 bytes. The new chunk is critical because its type
    // starts with a capital letter.
    Bytes png(good.begin(), good.end() - 12);  // without IEND
    PutChunk(png, "SNOW", {1, 2, 3});
    PutChunk(png, "IEND", {});
    return png;
  }();
  const Bytes noPalette = WithChunk(PngFile(indexed), "PLTE", nullptr);
  const Bytes chunkPastTheEnd = [&] {
    Bytes png = good;
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33.
    png[33] = 0x7F;  // the tEXt chunk's length, now some 2 GB
    return png;
  }();
  const Bytes rgbAt4Bits = [&] {
    Bytes png = good;
    // The header's checksum stays as it was; the refusal expected names the format.
    png[24] = 4;
    png[25] = kRgb;
    return png;
  }();
  const Bytes transparencyWithAlpha = [&] {
    PngPicture keyed = rgba;
    keyed.Transparency = {0, 1};
    return PngFile(keyed);
  }();
  const struct {
    const char* Name;
    Bytes File;
    const char* Reason;
  } cases[] = {
      {"a row's filter of 5", badFilter, "a row has filter 5"},
      {"image data a row short", fewerRows, "its image data ends before its last row"},
      {"image data that can't be inflated", cannotInflate,
       "can't be inflated (the decoder says \"a block of no known type\")"},
      {"no IEND chunk", noEnd, "there is no IEND chunk"},
      {"a critical chunk of an unknown kind", unknownCritical, "\"SNOW\" chunk"},
      {"a palette picture without its palette", noPalette, "its image data comes before its palette"},
      {"a chunk longer than the file", chunkPastTheEnd, "more than the"},
      {"RGB at 4 bits", rgbAt4Bits, "colour type 2 at 4 bits"},
      {"a transparent colour for a picture with alpha", transparencyWithAlpha, "a picture with alpha has"},
  };
  // The file most cases are made from does decode, so their refusals come from the change and not
  // from the base.
  EXPECT_NO_THROW(static_cast<void>(DecodePicture(good, "\"good.png\"")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      static_cast<void>(DecodePicture(c.File, "\"/pictures/vintrel.bmp\""));
      ADD_FAILURE() << "decoded";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
      // Searching backwards from position 0 can only match at the very start, so this tests how
      // the message begins.
      EXPECT_EQ(error.Description().rfind("The picture file \"/pictures/vintrel.bmp\" ", 0), 0U)
          << error.Description();
      EXPECT_NE(error.Description().find(c.Reason), std::string::npos) << error.Description();
    }
  }
}

}  // namespace
}  // namespace vintrel
