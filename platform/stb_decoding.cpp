#include "platform/stb_decoding.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/picture_errors.h"

// The decoder's memory comes from functions of ours that note a failure,
// so that running out of memory inside it is told apart from a damaged file.
namespace vintrel::picture_decoder {
void* Allocate(std::size_t bytes) noexcept;
void* Reallocate(void* block, std::size_t bytes) noexcept;
void Free(void* block) noexcept;
}  // namespace vintrel::picture_decoder

// BMP only, and the inflater, which the PNG decoder of our own uses; the
// reader goes through callbacks of ours, so its stdio layer stays out. It
// refuses larger sides itself too, should the header gate ever let one by.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_SUPPORT_ZLIB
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

// Whether the decoder ran out of memory during one decoding.
class DecoderMemory {
 public:
  DecoderMemory() { picture_decoder::tAllocationFailed = false; }
  ~DecoderMemory() { picture_decoder::tAllocationFailed = false; }
  DecoderMemory(const DecoderMemory&) = delete;
  DecoderMemory& operator=(const DecoderMemory&) = delete;
  [[nodiscard]] bool Failed() const { return picture_decoder::tAllocationFailed; }
};

// The reader as the decoder's callbacks. The decoder is C and must not be
// unwound through: a failure is kept here and rethrown once it returns.
class StbSource {
 public:
  explicit StbSource(PictureReader& reader) : reader_(reader) {}

  static const stbi_io_callbacks& Callbacks() {
    static constexpr stbi_io_callbacks kCallbacks{&StbSource::Read, &StbSource::Skip, &StbSource::AtEnd};
    return kCallbacks;
  }

  // Throws what went wrong while the decoder read, if anything did.
  void RethrowFailure() const {
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

 private:
  static int Read(void* user, char* data, int size) {
    auto& source = *static_cast<StbSource*>(user);
    if (source.failure_) {
      return 0;
    }
    try {
      return static_cast<int>(source.reader_.Read(std::span<std::uint8_t>(
          reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(std::max(size, 0)))));
    } catch (...) {
      source.failure_ = std::current_exception();
      return 0;
    }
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
    const auto& source = *static_cast<StbSource*>(user);
    return source.failure_ || source.reader_.AtEnd() ? 1 : 0;
  }

  PictureReader& reader_;
  std::exception_ptr failure_;
};

}  // namespace

DecodedPixels DecodeBmp(PictureReader& reader) {
  const std::string& what = reader.What();
  StbSource source(reader);
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  DecodedPixels decoded;
  bool outOfMemory = false;
  {
    const DecoderMemory memory;
    decoded.Rgba.reset(stbi_load_from_callbacks(&StbSource::Callbacks(), &source, &width, &height,
                                                &channelsInFile, STBI_rgb_alpha));
    outOfMemory = memory.Failed();
  }
  source.RethrowFailure();
  if (!decoded.Rgba) {
    if (outOfMemory) {
      throw PictureOutOfMemory(what);
    }
    const char* reason = stbi_failure_reason();
    RefusePicture(what, std::string("is damaged or of a kind that can't be read (the decoder says \"") +
                            (reason != nullptr ? reason : "unknown") + "\").");
  }
  decoded.Width = width;
  decoded.Height = height;
  return decoded;
}

Inflated Inflate(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out) {
  // The inflater's own entry, not stbi_zlib_decode_buffer: only it tells how
  // far a stream that stopped had come. A buffer that can't grow stops it
  // where the buffer ends.
  static_assert(kInflateReach == 65535, "a stored block's most");
  stbi__zbuf inflation{};
  inflation.zbuffer = const_cast<stbi_uc*>(stream.data());
  inflation.zbuffer_end = inflation.zbuffer + stream.size();
  // A block of no known type stops it without a reason of its own: none
  // left over from an earlier failure may stand for it.
  stbi__g_failure_reason = nullptr;
  const int ended =
      stbi__do_zlib(&inflation, reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
                    /*exp=*/0, /*parse_header=*/1);
  Inflated result;
  result.Bytes = static_cast<std::size_t>(inflation.zout - inflation.zout_start);
  if (ended == 0) {
    const char* reason = stbi_failure_reason();
    result.Stopped = reason != nullptr ? reason : "a block of no known type";
  }
  return result;
}

}  // namespace vintrel
