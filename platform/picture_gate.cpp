#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/picture.h"
#include "platform/picture_errors.h"
#include "platform/picture_kinds.h"

// The gate before a picture is read whole and decoded: the file's size, then
// the picture's size as its header claims it, against what may be decoded
// and what the file could hold.
namespace vintrel {
namespace {

// Fixed-width fields at an offset; the caller has checked that they are there.
std::uint32_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8U;
}
std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return Little16(bytes, at) | Little16(bytes, at + 2) << 16U;
}
std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24U | static_cast<std::uint32_t>(bytes[at + 1]) << 16U |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8U | static_cast<std::uint32_t>(bytes[at + 3]);
}

// What a header says, in 64 bits so that no value of the file can overflow.
struct HeaderFacts {
  enum class Rows {
    Unbounded,  // no bound from the kind of file: the decoder judges
    Padded,     // uncompressed BMP rows, each but the last padded to four bytes
    Deflated,   // PNG rows, squeezed at best as far as deflate can
  };
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  Rows Layout = Rows::Unbounded;
  std::int64_t BitsPerPixel = 0;
  std::int64_t HeaderBytes = 0;  // before the first row
};

std::int64_t RowBytes(std::int64_t width, std::int64_t bitsPerPixel) {
  return (width * bitsPerPixel + 7) / 8;
}

constexpr std::size_t kBmpFileHeaderBytes = 14;

HeaderFacts ReadBmpHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.size() < kBmpFileHeaderBytes + 4) {
    RefusePicture(what, "ends inside its BMP header.");
  }
  const std::uint32_t infoBytes = Little32(bytes, 14);
  constexpr std::array<std::uint32_t, 5> kInfoSizes{12, 40, 56, 108, 124};  // the kinds the decoder reads
  if (std::find(kInfoSizes.begin(), kInfoSizes.end(), infoBytes) == kInfoSizes.end()) {
    RefusePicture(what, "is a BMP picture of a kind that can't be read (its header is " +
                            std::to_string(infoBytes) + " bytes long).");
  }
  HeaderFacts facts;
  std::uint32_t compression = 0;
  if (infoBytes == 12) {
    // The old OS/2 header: unsigned 16-bit sides.
    if (bytes.size() < 26) {
      RefusePicture(what, "ends inside its BMP header.");
    }
    facts.Width = Little16(bytes, 18);
    facts.Height = Little16(bytes, 20);
    facts.BitsPerPixel = Little16(bytes, 24);
  } else {
    if (bytes.size() < 34) {
      RefusePicture(what, "ends inside its BMP header.");
    }
    facts.Width = static_cast<std::int32_t>(Little32(bytes, 18));
    // A negative height stores the rows top-down; the picture is as high.
    const auto height = static_cast<std::int32_t>(Little32(bytes, 22));
    facts.Height = height < 0 ? -static_cast<std::int64_t>(height) : height;
    facts.BitsPerPixel = Little16(bytes, 28);
    compression = Little32(bytes, 30);
  }
  // Run-length coded rows are left to the decoder, which takes none.
  constexpr std::array<std::int64_t, 6> kDepths{1, 4, 8, 16, 24, 32};
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;  // plain or bit fields
  if (uncompressed && std::find(kDepths.begin(), kDepths.end(), facts.BitsPerPixel) != kDepths.end()) {
    facts.Layout = HeaderFacts::Rows::Padded;
    facts.HeaderBytes = static_cast<std::int64_t>(kBmpFileHeaderBytes) + infoBytes;
  }
  return facts;
}

constexpr std::size_t kPngHeaderEnd = 33;  // signature, IHDR's length, type, 13 bytes, CRC
// Deflate codes at best 258 repeated bytes in two bits.
constexpr std::int64_t kDeflateBestRatio = 1032;

HeaderFacts ReadPngHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.size() < kPngHeaderEnd) {
    RefusePicture(what, "ends inside its PNG header.");
  }
  if (Big32(bytes, 12) != 0x49484452U) {  // "IHDR"
    RefusePicture(what, "is a PNG picture without its header chunk first.");
  }
  HeaderFacts facts;
  facts.Width = Big32(bytes, 16);
  facts.Height = Big32(bytes, 20);
  const std::int64_t depth = bytes[24];
  std::int64_t channels = 0;
  switch (bytes[25]) {
    case 0:
      channels = 1;
      break;  // grey
    case 2:
      channels = 3;
      break;  // RGB
    case 3:
      channels = 1;
      break;  // palette
    case 4:
      channels = 2;
      break;  // grey and alpha
    case 6:
      channels = 4;
      break;  // RGBA
    default:
      break;  // the decoder refuses it
  }
  if (channels > 0 && depth > 0) {
    facts.Layout = HeaderFacts::Rows::Deflated;
    facts.BitsPerPixel = depth * channels;
    facts.HeaderBytes = static_cast<std::int64_t>(kPngHeaderEnd);
  }
  return facts;
}

// The fewest bytes a file with these facts can have; sides in range.
std::int64_t LeastFileBytes(const HeaderFacts& facts) {
  const std::int64_t row = RowBytes(facts.Width, facts.BitsPerPixel);
  switch (facts.Layout) {
    case HeaderFacts::Rows::Padded:
      return facts.HeaderBytes + (row + 3) / 4 * 4 * (facts.Height - 1) + row;
    case HeaderFacts::Rows::Deflated:
      // Filter bytes left out: a bound from below.
      return facts.HeaderBytes + row * facts.Height / kDeflateBestRatio;
    case HeaderFacts::Rows::Unbounded:
      break;
  }
  return 0;
}

std::string Pixels(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

void CheckPictureFileSize(std::uint64_t bytes, const std::string& what) {
  if (bytes > kMaxPictureFileBytes) {
    RefusePicture(what, "is too large to be a picture: " + std::to_string(bytes) + " bytes, more than the " +
                            std::to_string(kMaxPictureFileBytes >> 20U) + " MB a picture file may have.");
  }
}

PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  return CheckPictureHeader(bytes, bytes.size(), what);
}

PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileBytes,
                               const std::string& what) {
  if (bytes.empty()) {
    RefusePicture(what, "is empty.");
  }
  HeaderFacts facts;
  if (StartsAsBmp(bytes)) {
    facts = ReadBmpHeader(bytes, what);
  } else if (StartsAsPng(bytes)) {
    facts = ReadPngHeader(bytes, what);
  } else {
    RefusePicture(what, "is neither a BMP nor a PNG picture.");
  }

  if (facts.Width <= 0) {
    RefusePicture(what, "says in its header that the picture is " + std::to_string(facts.Width) +
                            " pixels wide; a picture is at least 1 pixel wide.");
  }
  if (facts.Height <= 0) {
    RefusePicture(what, "says in its header that the picture is " + std::to_string(facts.Height) +
                            " pixels high; a picture is at least 1 pixel high.");
  }
  if (facts.Width > kMaxPictureSide || facts.Height > kMaxPictureSide) {
    RefusePicture(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) +
                            ", more than the " + std::to_string(kMaxPictureSide) +
                            " pixels a side may have.");
  }
  if (const std::int64_t least = LeastFileBytes(facts); static_cast<std::int64_t>(fileBytes) < least) {
    RefusePicture(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) +
                            ", but the file is " + std::to_string(fileBytes) +
                            " bytes long, too short to hold them (at least " + std::to_string(least) +
                            " bytes).");
  }
  // A picture within the file's means but beyond what may be decoded.
  if (facts.Width * facts.Height > kMaxPicturePixels) {
    RefusePicture(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) +
                            ", more than the " + std::to_string(kMaxPicturePixels) +
                            " pixels (8192 x 8192) a picture may have.");
  }
  return PictureSize{static_cast<std::int32_t>(facts.Width), static_cast<std::int32_t>(facts.Height)};
}

}  // namespace vintrel
