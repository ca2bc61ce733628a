#include "platform/picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/directx.h"
#include "platform/point_sampling.h"
#include "platform/texture_picture.h"

// The decoder's memory comes from functions of ours that note a failure,
// so that running out of memory inside it is told apart from a damaged file.
namespace vintrel::picture_decoder {
void* Allocate(std::size_t bytes) noexcept;
void* Reallocate(void* block, std::size_t bytes) noexcept;
void Free(void* block) noexcept;
}  // namespace vintrel::picture_decoder

// Only the formats a texture file of this system can reasonably be; the
// decoder reads through callbacks of ours, so its stdio layer stays out. It
// refuses larger sides itself too, should the header gate ever let one by.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(bytes) ::vintrel::picture_decoder::Allocate(bytes)
#define STBI_REALLOC(block, bytes) ::vintrel::picture_decoder::Reallocate(block, bytes)
#define STBI_FREE(block) ::vintrel::picture_decoder::Free(block)
#include <stb_image.h>

namespace vintrel {
namespace picture_decoder {
namespace {
// The decoder's allocator has no context of its own: a failure is noted
// for the thread that decodes (DecoderMemory reads and resets it).
thread_local bool tAllocationFailed = false;
}  // namespace

void* Allocate(std::size_t bytes) noexcept {
  void* block = std::malloc(bytes);
  tAllocationFailed = tAllocationFailed || (block == nullptr && bytes != 0);
  return block;
}
void* Reallocate(void* block, std::size_t bytes) noexcept {
  void* moved = std::realloc(block, bytes);
  tAllocationFailed = tAllocationFailed || (moved == nullptr && bytes != 0);
  return moved;
}
void Free(void* block) noexcept { std::free(block); }
}  // namespace picture_decoder

namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

struct StbImageDeleter {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};
using StbImage = std::unique_ptr<stbi_uc, StbImageDeleter>;

// Whether the decoder ran out of memory during one decoding.
class DecoderMemory {
 public:
  DecoderMemory() { picture_decoder::tAllocationFailed = false; }
  ~DecoderMemory() { picture_decoder::tAllocationFailed = false; }
  DecoderMemory(const DecoderMemory&) = delete;
  DecoderMemory& operator=(const DecoderMemory&) = delete;
  [[nodiscard]] bool Failed() const { return picture_decoder::tAllocationFailed; }
};

[[nodiscard]] Error Refusal(const std::string& what, std::string_view reason) {
  return Error(D3DXERR_INVALIDDATA, "The picture file " + what + " " + std::string(reason));
}
[[noreturn]] void Refuse(const std::string& what, std::string_view reason) { throw Refusal(what, reason); }

std::int32_t CheckedTarget(std::int32_t size, const char* what) {
  if (size <= 0) {
    throw Error(D3DERR_INVALIDCALL, std::string("Invalid picture ") + what + " " + std::to_string(size));
  }
  return size;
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

// The first bytes of a file: enough for either header.
constexpr std::size_t kHeadBytes = 64;

// The file as the decoder reads it: the head already read, then the rest,
// never more than kMaxPictureFileBytes in all. The decoder is C and must not
// be unwound through: a failure is kept here and rethrown once it returns.
class DecoderSource {
 public:
  DecoderSource(PictureFile& file, std::string what) : file_(file), what_(std::move(what)) {
    CheckPictureFileSize(file_.Size(), what_);
    head_.resize(kHeadBytes);
    head_.resize(Fill(head_.data(), head_.size()));
  }

  [[nodiscard]] std::span<const std::uint8_t> Head() const { return head_; }

  // Throws what went wrong while the decoder read, if anything did.
  void RethrowFailure() const {
    if (failure_) {
      throw *failure_;
    }
    if (outOfMemory_) {
      throw PictureOutOfMemory(what_);
    }
  }

  static const stbi_io_callbacks& Callbacks() {
    static constexpr stbi_io_callbacks kCallbacks{&DecoderSource::Read, &DecoderSource::Skip, &DecoderSource::AtEnd};
    return kCallbacks;
  }

 private:
  [[nodiscard]] bool Failed() const { return failure_.has_value() || outOfMemory_; }
  void Keep(const Error& error) noexcept {
    try {
      failure_ = error;
    } catch (...) {
      outOfMemory_ = true;
    }
  }

  static int Read(void* user, char* data, int size) {
    auto& source = *static_cast<DecoderSource*>(user);
    auto* to = reinterpret_cast<std::uint8_t*>(data);
    std::size_t given = 0;
    const auto wanted = static_cast<std::size_t>(std::max(size, 0));
    while (given < wanted && source.headAt_ < source.head_.size()) {
      to[given++] = source.head_[source.headAt_++];
    }
    return static_cast<int>(given + source.Fill(to + given, wanted - given));
  }
  static void Skip(void* user, int count) {
    std::array<char, 4096> scratch{};
    for (int left = count; left > 0;) {
      const int got = Read(user, scratch.data(), std::min(left, static_cast<int>(scratch.size())));
      if (got <= 0) {
        break;
      }
      left -= got;
    }
  }
  static int AtEnd(void* user) {
    const auto& source = *static_cast<DecoderSource*>(user);
    return source.headAt_ >= source.head_.size() && (source.ended_ || source.Failed()) ? 1 : 0;
  }

  // Reads up to `wanted` bytes from the file; fewer only at its end.
  std::size_t Fill(std::uint8_t* to, std::size_t wanted) noexcept {
    std::size_t given = 0;
    try {
      while (given < wanted && !ended_ && !Failed()) {
        const std::size_t got = file_.ReadSome(std::span<std::uint8_t>(to + given, wanted - given));
        if (got == 0) {
          ended_ = true;
          break;
        }
        read_ += got;
        given += got;
        if (read_ > kMaxPictureFileBytes) {
          // It grew since its size was taken: refused as if it had been that large.
          CheckPictureFileSize(read_, what_);
        }
      }
    } catch (const Error& error) {
      Keep(error);
    } catch (const std::bad_alloc&) {
      outOfMemory_ = true;
    }
    return Failed() ? 0 : given;
  }

  PictureFile& file_;
  std::string what_;
  std::vector<std::uint8_t> head_;
  std::size_t headAt_ = 0;
  std::uint64_t read_ = 0;
  bool ended_ = false;
  std::optional<Error> failure_;
  bool outOfMemory_ = false;
};

// Picture bytes in memory as a file.
class MemoryPictureFile final : public PictureFile {
 public:
  explicit MemoryPictureFile(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  std::size_t ReadSome(std::span<std::uint8_t> into) override {
    const std::size_t count = std::min(into.size(), bytes_.size());
    std::copy_n(bytes_.begin(), count, into.begin());
    bytes_ = bytes_.subspan(count);
    return count;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_;
};

std::int32_t PowerOfTwoAtLeast(std::int32_t value) {
  std::int32_t power = 1;
  while (power < value && power < (1 << 30)) {
    power *= 2;
  }
  return power;
}

std::uint32_t ArgbOf(const stbi_uc* rgba) {
  return static_cast<std::uint32_t>(rgba[3]) << 24U | static_cast<std::uint32_t>(rgba[0]) << 16U |
         static_cast<std::uint32_t>(rgba[1]) << 8U | static_cast<std::uint32_t>(rgba[2]);
}

}  // namespace

Error PictureOutOfMemory(const std::string& what) {
  return Error(E_OUTOFMEMORY_STATUS, "Out of memory: there is not enough memory for the picture file " + what);
}

void CheckPictureFileSize(std::uint64_t bytes, const std::string& what) {
  if (bytes > kMaxPictureFileBytes) {
    Refuse(what, "is too large to be a picture: " + std::to_string(bytes) + " bytes, more than the " +
                     std::to_string(kMaxPictureFileBytes >> 20U) + " MB a picture file may have.");
  }
}

PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, const std::string& what) {
  return CheckPictureHeader(bytes, bytes.size(), what);
}

PictureSize CheckPictureHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileBytes, const std::string& what) {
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
  if (const std::int64_t least = LeastFileBytes(facts); static_cast<std::int64_t>(fileBytes) < least) {
    Refuse(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) + ", but the file is " +
                     std::to_string(fileBytes) + " bytes long, too short to hold them (at least " +
                     std::to_string(least) + " bytes).");
  }
  // A picture within the file's means but beyond what may be decoded.
  if (facts.Width * facts.Height > kMaxPicturePixels) {
    Refuse(what, "says in its header that the picture is " + Pixels(facts.Width, facts.Height) + ", more than the " +
                     std::to_string(kMaxPicturePixels) + " pixels (8192 x 8192) a picture may have.");
  }
  return PictureSize{static_cast<std::int32_t>(facts.Width), static_cast<std::int32_t>(facts.Height)};
}

// --- Files ------------------------------------------------------------------------

StdioPictureFile::StdioPictureFile(const std::string& path, std::string what) : what_(std::move(what)) {
  // The kind of file first: opening a pipe would wait for a writer.
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(path, status);
  if (kind.type() == std::filesystem::file_type::not_found) {
    throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + what_ + " was not found.");
  }
  if (status) {
    Refuse(what_, "could not be opened: " + status.message() + ".");
  }
  if (kind.type() != std::filesystem::file_type::regular) {
    Refuse(what_, "is not a file.");
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    const int error = errno;
    if (error == ENOENT) {
      throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + what_ + " was not found.");
    }
    Refuse(what_, "could not be opened: " + std::string(std::strerror(error)) + ".");
  }
  size_ = std::filesystem::file_size(path, status);
  if (status) {
    std::fclose(file_);
    Refuse(what_, "could not be read: " + status.message() + ".");
  }
}

StdioPictureFile::~StdioPictureFile() { std::fclose(file_); }

std::size_t StdioPictureFile::ReadSome(std::span<std::uint8_t> into) {
  const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
  if (got < into.size() && std::ferror(file_) != 0) {
    Refuse(what_, "could not be read: " + std::string(std::strerror(errno)) + ".");
  }
  return got;
}

// --- Loading and decoding ---------------------------------------------------------

TextureSize FitTexture(std::int32_t sourceWidth, std::int32_t sourceHeight, const TextureRequest& request) {
  const auto fromPicture = [&](std::int32_t own) { return request.PowerOfTwo ? PowerOfTwoAtLeast(own) : own; };
  TextureSize size{request.Width > 0 ? request.Width : fromPicture(sourceWidth),
                   request.Height > 0 ? request.Height : fromPicture(sourceHeight)};
  if (request.MaxSide > 0) {
    size.Width = std::min(size.Width, request.MaxSide);
    size.Height = std::min(size.Height, request.MaxSide);
  }
  return size;
}

TexturePicture LoadTexturePicture(PictureFile& file, const std::string& what, const TextureRequest& request) {
  return WithPictureMemory(what, [&] {
    DecoderSource source(file, what);
    source.RethrowFailure();
    const PictureSize size = CheckPictureHeader(source.Head(), file.Size(), what);

    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    StbImage rgba;
    bool outOfMemory = false;
    {
      const DecoderMemory memory;
      rgba.reset(stbi_load_from_callbacks(&DecoderSource::Callbacks(), &source, &width, &height, &channelsInFile,
                                          STBI_rgb_alpha));
      outOfMemory = memory.Failed();
    }
    source.RethrowFailure();
    if (!rgba) {
      if (outOfMemory) {
        throw PictureOutOfMemory(what);
      }
      const char* reason = stbi_failure_reason();
      Refuse(what, std::string("is damaged or of a kind that can't be read (the decoder says \"") +
                       (reason != nullptr ? reason : "unknown") + "\").");
    }
    if (width != size.Width || height != size.Height) {
      Refuse(what, "is damaged: its picture is not of the size its header gives.");
    }

    // Pictures without an alpha channel come out of the decoder with alpha 255.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bool transparency = false;
    for (std::size_t i = 0; i < count && !transparency; ++i) {
      transparency = rgba.get()[i * 4 + 3] != 0xFFU;
    }
    TexturePicture result;
    result.Source.Width = width;
    result.Source.Height = height;
    result.Source.Depth = 1;
    result.Source.MipLevels = 1;
    result.Source.Format = transparency ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;

    // Straight from the decoder's pixels to the texture's: the colour key
    // judges the picture's own pixels, and only those sampled are touched.
    const TextureSize target = FitTexture(width, height, request);
    Picture& texels = result.Texels;
    texels.Width = CheckedTarget(target.Width, "width");
    texels.Height = CheckedTarget(target.Height, "height");
    texels.Argb.resize(static_cast<std::size_t>(target.Width) * static_cast<std::size_t>(target.Height));
    std::vector<std::int32_t> sourceColumn(static_cast<std::size_t>(target.Width));
    for (std::int32_t x = 0; x < target.Width; ++x) {
      sourceColumn[static_cast<std::size_t>(x)] = SourceIndexUnderCentre(x, target.Width, width);
    }
    std::uint32_t* to = texels.Argb.data();
    for (std::int32_t y = 0; y < target.Height; ++y) {
      const stbi_uc* row =
          rgba.get() + static_cast<std::size_t>(SourceIndexUnderCentre(y, target.Height, height)) * width * 4;
      for (const std::int32_t column : sourceColumn) {
        *to++ = KeyedTexel(ArgbOf(row + static_cast<std::size_t>(column) * 4), request.ColorKey);
      }
    }
    return result;
  });
}

Picture LoadPicture(const std::string& path) {
  const std::string what = "\"" + path + "\"";
  return WithPictureMemory(what, [&] {
    StdioPictureFile file(path, what);
    return LoadTexturePicture(file, what, TextureRequest{}).Texels;
  });
}

Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what) {
  MemoryPictureFile file(bytes);
  return LoadTexturePicture(file, what, TextureRequest{}).Texels;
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
