// The gate before a picture is read and decoded, over hand-made headers:
// what a hostile file claims must be refused before anything large is
// allocated or the decoder sees it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/picture.h"

namespace vintrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The least significant byte goes first, as BMP fields and stored deflate lengths need. The casts
// keep 16 bits and drop the rest: 0x12345 is written as 45 23.
void Put16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8U));
}
// The low half goes first, which keeps the whole field little-endian: 54 becomes 36 00 00 00.
void Put32(Bytes& bytes, std::uint32_t value) {
  Put16(bytes, value & 0xFFFFU);
  Put16(bytes, value >> 16U);
}
// PNG lengths, sizes and checksums have the most significant byte first, so 13 becomes 00 00 00
// 0D. Counting the shift down from 24 gives that order.
void PutBig32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
  }
}

// A BMP whose header says what the case says, followed by `body` bytes of
// grey; the body is as long as the rows need unless told otherwise.
struct BmpHeader {
  std::int32_t Width = 2;
  std::int32_t Height = 2;
  std::uint16_t BitsPerPixel = 24;
  std::int64_t Body = -1;  // -1: exactly what the rows take
};

// Each row is padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, so 12 bytes. A negative height means rows stored top-down and counts by its
// magnitude. In 64 bits even -2^31 can be negated without overflow.
std::int64_t RowsBytes(std::int64_t width, std::int64_t height, std::int64_t bits) {
  const std::int64_t stride = ((width * bits + 31) / 32) * 4;
  return stride * (height < 0 ? -height : height);
}

Bytes Bmp(const BmpHeader& header) {
  const std::int64_t body = header.Body >= 0 ? header.Body : RowsBytes(header.Width, header.Height, header.BitsPerPixel);
  // A palette has 2^bits entries of four bytes, hence 4 << bits: 8 bytes at one bit a pixel, 1024
  // at eight. Deeper pictures have none.
  const std::uint32_t palette = header.BitsPerPixel <= 8 ? 4U << header.BitsPerPixel : 0U;
  Bytes bytes{'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header. The field gives the true length of
  // these bytes, even where width and height claim far more.
  Put32(bytes, static_cast<std::uint32_t>(54 + palette + body));
  Put32(bytes, 0);
  Put32(bytes, 54 + palette);
  // The info header's own length, at offset 14 (2 + 4 + 4 + 4). The case with an unknown header
  // kind overwrites the low byte of this field.
  Put32(bytes, 40);
  // The cast keeps the two's complement bits, so a width of -5 is stored as 0xFFFFFFFB and is read
  // back as negative by a reader that takes the field as signed.
  Put32(bytes, static_cast<std::uint32_t>(header.Width));
  Put32(bytes, static_cast<std::uint32_t>(header.Height));
  Put16(bytes, 1);
  Put16(bytes, header.BitsPerPixel);
  Put32(bytes, 0);  // no compression
  Put32(bytes, 0);
  Put32(bytes, 2835);
  Put32(bytes, 2835);
  Put32(bytes, 0);
  Put32(bytes, 0);
  for (std::uint32_t entry = 0; entry < palette / 4; ++entry) {
    // Entries alternate between black and white, with the fourth byte of each left at zero.
    Put32(bytes, entry & 1U ? 0x00FFFFFFU : 0x00000000U);
  }
  bytes.insert(bytes.end(), static_cast<std::size_t>(body), 0x80);
  return bytes;
}

// The checksum PNG prescribes, taken bit by bit from the low end: it starts at all ones and is
// inverted on return. 0U - (crc & 1U) is all ones or zero, so the polynomial is mixed in only when
// the bit shifted out was set.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers the type and the data, so the two
// are joined before Crc32 runs. The array has five places because the literal's terminator is
// counted; only four are written.
void PutChunk(Bytes& png, const char (&type)[5], const Bytes& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutBig32(png, Crc32(typed.data(), typed.size()));
}

// An 8-bit RGBA PNG of `width` x `height` grey pixels, its rows in stored
// (uncompressed) deflate blocks; or only its header, claiming that size.
Bytes Png(std::uint32_t width, std::uint32_t height, bool headerOnly = false) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  PutChunk(png, "IHDR", header);
  // Without the pixel data the file is 45 bytes whatever size it claims: 8 of signature, 25 of
  // IHDR and 12 of IEND.
  if (!headerOnly) {
    // The bytes as they are before compression: a filter byte in front of each row, so 3 x 2 gives
    // 2 * (1 + 12) = 26.
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
      raw.push_back(0);  // no filter
      raw.insert(raw.end(), static_cast<std::size_t>(width) * 4, 0x80);
    }
    Bytes zlib{0x78, 0x01};
    // A stored block holds at most 65535 bytes. The 16384 x 1 case has 65537, so it takes two
    // blocks, of 65535 and 2. The test for at == 0 makes sure that empty data still gets one
    // block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
      const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
      // Only the block that reaches the end of the data carries the final mark; a decoder stops
      // there.
      zlib.push_back(at + length == raw.size() ? 1 : 0);
      Put16(zlib, static_cast<std::uint32_t>(length));
      // Stored blocks repeat their length as its ones' complement; 2 is followed by 0xFFFD. An
      // inflater rejects the block if the two disagree.
      Put16(zlib, static_cast<std::uint32_t>(~length) & 0xFFFFU);
      zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                  raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // The Adler-32 checksum that closes a zlib stream. It runs over the uncompressed bytes, not
    // over the block headers, and its first sum starts at 1.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
      a = (a + byte) % 65521U;
      b = (b + a) % 65521U;
    }
    PutBig32(zlib, b << 16U | a);
    PutChunk(png, "IDAT", zlib);
  }
  PutChunk(png, "IEND", {});
  return png;
}

// Works on its own copy, so the argument stays whole. `dropped` must not exceed the size: the
// subtraction is unsigned and would wrap.
Bytes Cut(Bytes bytes, std::size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

struct GateCase {
  const char* name;
  Bytes bytes;
  // Accepted: the size it decodes to. Refused: 0 x 0, with words the
  // description must hold.
  std::int32_t width;
  std::int32_t height;
  // Null marks a case that must be accepted; the test chooses its branch by this field, not by the
  // sizes.
  const char* reason;
};

std::vector<GateCase> GateCases() {
  // Its magnitude, 2147483648, does not fit in 32 signed bits, so the expected words show whether
  // the height was negated in a wider type.
  constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
  // Several cases break two rules, and the expected words fix which is reported: 9000 x 9000 is
  // 81,000,000 pixels, above the pixel bound, but must be refused as too short. The two BMPs cut
  // at the end differ in padding: a 4-pixel row is exactly 12 bytes, so one byte less loses a
  // pixel, while a 3-pixel row has 9 bytes and 3 of padding that may be absent.
  return {
      // What hostile files claim.
      {"154 bytes claiming 23170 x 23170", Bmp({23170, 23170, 24, 100}), 0, 0, "more than the 16384 pixels a side"},
      {"154 bytes claiming 16384 x 16384", Bmp({16384, 16384, 24, 100}), 0, 0, "too short to hold them"},
      {"154 bytes claiming 9000 x 9000", Bmp({9000, 9000, 24, 100}), 0, 0, "too short to hold them"},
      {"154 bytes claiming 11000 x 11000", Bmp({11000, 11000, 24, 100}), 0, 0, "too short to hold them"},
      {"height -2^31", Bmp({2, kMinInt, 24, 100}), 0, 0, "2 x 2147483648 pixels"},
      {"width -2^31", Bmp({kMinInt, 2, 24, 100}), 0, 0, "-2147483648 pixels wide"},
      {"0 x 0", Bmp({0, 0, 24, 100}), 0, 0, "0 pixels wide"},
      {"negative width", Bmp({-5, 4, 24, 100}), 0, 0, "-5 pixels wide"},
      {"no height", Bmp({4, 0, 24, 100}), 0, 0, "0 pixels high"},
      {"PNG claiming 16384 x 16384 in a few bytes", Png(16384, 16384, true), 0, 0, "too short to hold them"},
      {"PNG claiming 20000 pixels wide", Png(20000, 1, true), 0, 0, "more than the 16384 pixels a side"},
      {"PNG of no width", Png(0, 5, true), 0, 0, "0 pixels wide"},
      {"PNG width 2^31 (unsigned in the file)", Png(0x80000000U, 1, true), 0, 0, "more than the 16384 pixels"},
      // Truncated files.
      {"empty", {}, 0, 0, "is empty"},
      {"BMP header cut", Cut(Bmp({2, 2}), 40), 0, 0, "ends inside its BMP header"},
      {"BMP rows cut by a byte", Cut(Bmp({4, 4}), 1), 0, 0, "too short to hold them"},
      {"PNG header cut", Cut(Png(2, 2), Png(2, 2).size() - 20), 0, 0, "ends inside its PNG header"},
      {"BMP of a header kind no decoder knows", [] {
         Bytes bytes = Bmp({2, 2});
         // Offset 14 holds the low byte of the info header's length, 40. Nothing else changes, so
         // the refusal can come only from this field.
         bytes[14] = 41;
         return bytes;
       }(),
       0, 0, "header is 41 bytes long"},
      {"neither BMP nor PNG", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0, 0, "neither a BMP nor a PNG"},
      // Valid sizes at the edges.
      {"1 x 1", Bmp({1, 1}), 1, 1, nullptr},
      {"stored top-down", Bmp({2, -3}), 2, 3, nullptr},
      {"16384 x 1 at one bit a pixel", Bmp({16384, 1, 1}), 16384, 1, nullptr},
      {"1 x 16384", Bmp({1, 16384, 8}), 1, 16384, nullptr},
      {"16385 x 1", Bmp({16385, 1, 1}), 0, 0, "more than the 16384 pixels a side"},
      {"3 x 2 without the padding of its last row", Cut(Bmp({3, 2}), 3), 3, 2, nullptr},
      {"PNG 3 x 2", Png(3, 2), 3, 2, nullptr},
      {"PNG 16384 x 1", Png(16384, 1), 16384, 1, nullptr},
  };
}

TEST(PictureGate, RefusesWhatAHeaderClaimsBeyondReasonAndDecodesWhatIsSound) {
  for (const GateCase& c : GateCases()) {
    SCOPED_TRACE(c.name);
    const std::string what = "\"/pictures/vintrel.bmp\"";
    if (c.reason == nullptr) {
      const PictureSize size = CheckPictureHeader(c.bytes, what);
      EXPECT_EQ(size.Width, c.width);
      EXPECT_EQ(size.Height, c.height);
      const Picture picture = DecodePicture(c.bytes, what);
      EXPECT_EQ(picture.Width, c.width);
      EXPECT_EQ(picture.Height, c.height);
      // One element a pixel, without row padding, and a positive count for a picture stored
      // top-down too.
      EXPECT_EQ(picture.Argb.size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
      continue;
    }
    // Each refused file goes through both functions, so DecodePicture has to give the same error
    // as the gate alone.
    for (const bool decoding : {false, true}) {
      try {
        if (decoding) {
          static_cast<void>(DecodePicture(c.bytes, what));
        } else {
          static_cast<void>(CheckPictureHeader(c.bytes, what));
        }
        ADD_FAILURE() << (decoding ? "decoded" : "passed the gate");
      } catch (const Error& error) {
        EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
        // rfind with position 0 can match only at the start, so a result of 0 means the
        // description begins with these words and the name as passed in.
        EXPECT_EQ(error.Description().rfind("The picture file " + what + " ", 0), 0U) << error.Description();
        EXPECT_NE(error.Description().find(c.reason), std::string::npos) << error.Description();
      }
    }
  }
}

TEST(PictureGate, HoldsEveryPictureToItsPixelsWhateverItsShape) {
  // Headers only, of a file long enough to hold each: the pixel bound,
  // not the file's size, decides. The largest square taken is 8192 x 8192.
  const struct {
    // 8192 * 8192, 16384 * 4096 and 4096 * 16384 all equal 67,108,864, the most allowed. One more
    // column or row goes over: 8193 * 8192 is 67,117,056 and 16384 * 4097 is 67,125,248.
    std::uint32_t Width, Height;
    bool Taken;
  } cases[] = {
      {8192, 8192, true},   {16384, 4096, true},  {4096, 16384, true}, {1, 16384, true},
      {8193, 8192, false},  {16384, 16384, false}, {16384, 4097, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    const Bytes header = Png(c.Width, c.Height, true);
    const std::uint64_t fileBytes = 4U << 20U;  // 4 MB: room for 16384 x 16384 squeezed by deflate
    if (c.Taken) {
      // This overload takes the file's size apart from the bytes at hand, so 45 bytes of header
      // can stand for a file of 4,194,304.
      const PictureSize size = CheckPictureHeader(header, fileBytes, "\"x\"");
      EXPECT_EQ(size.Width, static_cast<std::int32_t>(c.Width));
      EXPECT_EQ(size.Height, static_cast<std::int32_t>(c.Height));
      continue;
    }
    try {
      static_cast<void>(CheckPictureHeader(header, fileBytes, "\"x\""));
      ADD_FAILURE() << "passed the gate";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
      EXPECT_NE(error.Description().find("more than the 67108864 pixels (8192 x 8192) a picture may have"),
                std::string::npos)
          << error.Description();
    }
  }
}

TEST(PictureGate, AFileAboveTheSizeLimitIsRefusedBeforeItIsRead) {
  // The limit follows from the pixel bound: room for 8192 x 8192 pixels of
  // 64 bits, so a 4096 x 4096 32-bit BMP (67,108,918 bytes) is well inside.
  EXPECT_NO_THROW(CheckPictureFileSize(67108918, "\"x\""));
  // The limit itself is allowed; the next line shows that a single byte more is not.
  EXPECT_NO_THROW(CheckPictureFileSize(kMaxPictureFileBytes, "\"x\""));
  EXPECT_THROW(CheckPictureFileSize(kMaxPictureFileBytes + 1, "\"x\""), Error);

  // Sparse: three gigabytes on no disk space. Were it read, it would take
  // that much memory.
  std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-gate-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the writable string, and the path is taken
  // from it only afterwards. The assertion leaves the test if no folder was made.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const std::filesystem::path huge = folder / "vintrel.bmp";
  {
    // The inner block closes the stream, so the two bytes are written out before the file is
    // stretched.
    std::ofstream file(huge, std::ios::binary);
    file << "BM";
  }
  // 3 << 30 is 3221225472, the number the description must quote.
  std::filesystem::resize_file(huge, 3ULL << 30U);
  try {
    static_cast<void>(LoadPicture(huge.string()));
    ADD_FAILURE() << "loaded";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), D3DXERR_INVALIDDATA);
    EXPECT_NE(error.Description().find(huge.string()), std::string::npos) << error.Description();
    EXPECT_NE(error.Description().find("3221225472 bytes, more than the 528 MB"), std::string::npos)
        << error.Description();
  }
  // Reached whether LoadPicture returned or threw an Error, as the checks above do not leave the
  // test.
  std::filesystem::remove_all(folder);
}

TEST(PictureGate, MemoryThatCannotBeHadIsOutOfMemoryNamingTheFile) {
  try {
    // The return type is spelled out because a body that only throws would be deduced as void.
    WithPictureMemory("\"/pictures/flake.bmp\"", []() -> int { throw std::bad_alloc(); });
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), E_OUTOFMEMORY_STATUS);
    EXPECT_EQ(error.Description().rfind("Out of memory: ", 0), 0U) << error.Description();
    EXPECT_NE(error.Description().find("\"/pictures/flake.bmp\""), std::string::npos) << error.Description();
  }
  // When nothing throws, the callable's result comes back unchanged.
  EXPECT_EQ(WithPictureMemory("\"x\"", [] { return 5; }), 5);
}

}  // namespace
}  // namespace vintrel
