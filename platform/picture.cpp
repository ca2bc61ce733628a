#include "platform/picture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/directx.h"

// Only the formats a texture file of this system can reasonably be; the
// decoder reads memory we fill ourselves, so its stdio layer stays out. It
// refuses larger sides itself too, should the header gate ever let one by.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace vintrel {
namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

struct StbImageDeleter {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};
using StbImage = std::unique_ptr<stbi_uc, StbImageDeleter>;

[[noreturn]] void Refuse(const std::string& what, std::string_view reason) {
  throw Error(D3DXERR_INVALIDDATA, "The picture file " + what + " " + std::string(reason));
}

std::int32_t CheckedTarget(std::int32_t size, const char* what) {
  if (size <= 0) {
    throw Error(D3DERR_INVALIDCALL, std::string("Invalid picture ") + what + " " + std::to_string(size));
  }
  return size;
}

// The source index under the centre of target texel `index`: floor((index +
// 1/2) * source / target), in exact integer arithmetic.
std::int32_t SourceIndexUnderCentre(std::int32_t index, std::int32_t target, std::int32_t source) {
  const std::int64_t numerator = (2 * static_cast<std::int64_t>(index) + 1) * source;
  return static_cast<std::int32_t>(numerator / (2 * static_cast<std::int64_t>(target)));
}

// --- The header gate ------------------------------------------------------------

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

std::int64_t RowBytes(std::int64_t width, std::int64_t bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

constexpr std::size_t kBmpFileHeaderBytes = 14;

HeaderFacts ReadBmpHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.size() < kBmpFileHeaderBytes + 4) {
    Refuse(what, "ends inside its BMP header.");
  }
  const std::uint32_t infoBytes = Little32(bytes, 14);
  constexpr std::array<std::uint32_t, 5> kInfoSizes{12, 40, 56, 108, 124};  // the kinds the decoder reads
  if (std::find(kInfoSizes.begin(), kInfoSizes.end(), infoBytes) == kInfoSizes.end()) {
    Refuse(what, "is a BMP picture of a kind that can't be read (its header is " + std::to_string(infoBytes) +
                     " bytes long).");
  }
  HeaderFacts facts;
  std::uint32_t compression = 0;
  if (infoBytes == 12) {
    // The old OS/2 header: unsigned 16-bit sides.
    if (bytes.size() < 26) {
      Refuse(what, "ends inside its BMP header.");
    }
    facts.Width = Little16(bytes, 18);
    facts.Height = Little16(bytes, 20);
    facts.BitsPerPixel = Little16(bytes, 24);
  } else {
    if (bytes.size() < 34) {
      Refuse(what, "ends inside its BMP header.");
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

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kPngHeaderEnd = 33;  // signature, IHDR's length, type, 13 bytes, CRC
// Deflate codes at best 258 repeated bytes in two bits.
constexpr std::int64_t kDeflateBestRatio = 1032;

HeaderFacts ReadPngHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.size() < kPngHeaderEnd) {
    Refuse(what, "ends inside its PNG header.");
  }
  if (Big32(bytes, 12) != 0x49484452U) {  // "IHDR"
    Refuse(what, "is a PNG picture without its header chunk first.");
  }
  HeaderFacts facts;
  facts.Width = Big32(bytes, 16);
  facts.Height = Big32(bytes, 20);
  const std::int64_t depth = bytes[24];
  std::int64_t channels = 0;
  switch (bytes[25]) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: break;               // the decoder refuses it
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

Error PictureOutOfMemory(const std::string& what) {
  return RuntimeError(kErrOutOfMemory, "there is not enough memory for the picture file " + what);
}

void CheckPictureFileSize(std::uint64_t bytes, const std::string& what) {
  if (bytes > kMaxPictureFileBytes) {
    Refuse(what, "is too large to be a picture: " + std::to_string(bytes) + " bytes, more than the " +
                     std::to_string(kMaxPictureFileBytes >> 20U) + " MB a picture file may have.");
  }
}

PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.empty()) {
    Refuse(what, "is empty.");
  }
  HeaderFacts facts;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    facts = ReadBmpHeader(bytes, what);
  } else if (bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
    facts = ReadPngHeader(bytes, what);
  } else {
    Refuse(what, "is neither a BMP nor a PNG picture.");
  }

  if (facts.Width <= 0) {
    Refuse(what, "says in its header that the picture is " + std::to_string(facts.Width) +
                     " pixels wide; a picture is at least 1 pixel wide.");
  }
  if (facts.Height <= 0) {
    Refuse(what, "says in its header that the picture is " + std::to_string(facts.Height) +
                     " pixels high; a picture is at least 1 pixel high.");
  }
  if (facts.Width > kMaxPictureSide || facts.Height > kMaxPictureSide) {
    Refuse(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) + ", more than the " +
                     std::to_string(kMaxPictureSide) + " pixels a side may have.");
  }
  if (const std::int64_t least = LeastFileBytes(facts); static_cast<std::int64_t>(bytes.size()) < least) {
    Refuse(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) + ", but the file is " +
                     std::to_string(bytes.size()) + " bytes long, too short to hold them (at least " +
                     std::to_string(least) + " bytes).");
  }
  return PictureSize{static_cast<std::int32_t>(facts.Width), static_cast<std::int32_t>(facts.Height)};
}

// --- Loading and decoding ---------------------------------------------------------

Picture LoadPicture(const std::string& path) {
  const std::string what = "\"" + path + "\"";
  return WithPictureMemory(what, [&] {
    std::error_code status;
    const std::filesystem::path file(path);
    if (!std::filesystem::exists(file, status)) {
      throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + what + " was not found.");
    }
    if (!std::filesystem::is_regular_file(file, status)) {
      Refuse(what, "is not a file.");
    }
    const std::uintmax_t size = std::filesystem::file_size(file, status);
    if (status) {
      Refuse(what, "could not be read.");
    }
    CheckPictureFileSize(size, what);

    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
      Refuse(what, "could not be opened.");
    }
    // Read in pieces up to one byte past the limit, so that a file that grew
    // since its size was taken is refused the same way.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    constexpr std::size_t kPiece = 1U << 20U;
    while (in && bytes.size() <= kMaxPictureFileBytes) {
      const std::size_t at = bytes.size();
      bytes.resize(at + kPiece);
      in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(kPiece));
      bytes.resize(at + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
      Refuse(what, "could not be read.");
    }
    CheckPictureFileSize(bytes.size(), what);
    return DecodePicture(bytes, what);
  });
}

Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what) {
  return WithPictureMemory(what, [&] {
    CheckPictureFileSize(bytes.size(), what);
    const PictureSize size = CheckPictureHeader(bytes, what);

    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    StbImage rgba(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                        &channelsInFile, STBI_rgb_alpha));
    if (!rgba) {
      const char* reason = stbi_failure_reason();
      if (reason != nullptr && std::string_view(reason) == "outofmem") {
        throw PictureOutOfMemory(what);
      }
      Refuse(what, std::string("is damaged or of a kind that can't be read (the decoder says \"") +
                       (reason != nullptr ? reason : "unknown") + "\").");
    }
    if (width != size.Width || height != size.Height) {
      Refuse(what, "is damaged: its picture is not of the size its header gives.");
    }

    Picture picture;
    picture.Width = width;
    picture.Height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.Argb.resize(count);
    const stbi_uc* source = rgba.get();
    // Pictures without an alpha channel come out of the decoder with alpha 255.
    for (std::size_t i = 0; i < count; ++i, source += 4) {
      picture.Argb[i] = static_cast<std::uint32_t>(source[3]) << 24U | static_cast<std::uint32_t>(source[0]) << 16U |
                        static_cast<std::uint32_t>(source[1]) << 8U | static_cast<std::uint32_t>(source[2]);
    }
    return picture;
  });
}

void ApplyColorKey(Picture& picture, std::uint32_t colorKey) {
  if (colorKey == 0) {
    return;
  }
  for (std::uint32_t& texel : picture.Argb) {
    if (texel == colorKey) {
      texel = 0;
    }
  }
}

Picture ResizePointSampled(const Picture& source, std::int32_t width, std::int32_t height) {
  CheckedTarget(width, "width");
  CheckedTarget(height, "height");
  if (source.Width <= 0 || source.Height <= 0 ||
      source.Argb.size() != static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(source.Height)) {
    throw Error(D3DERR_INVALIDCALL, "The picture to resize is empty.");
  }
  Picture target;
  target.Width = width;
  target.Height = height;
  target.Argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));

  std::vector<std::int32_t> sourceColumn(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x) {
    sourceColumn[static_cast<std::size_t>(x)] = SourceIndexUnderCentre(x, width, source.Width);
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t sourceRow = SourceIndexUnderCentre(y, height, source.Height);
    const std::uint32_t* from = source.Argb.data() + static_cast<std::size_t>(sourceRow) * source.Width;
    std::uint32_t* to = target.Argb.data() + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      to[x] = from[sourceColumn[static_cast<std::size_t>(x)]];
    }
  }
  return target;
}

}  // namespace vintrel
