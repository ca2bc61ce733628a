#include "platform/picture.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/directx.h"
#include "platform/error.h"

// Only the formats a texture file of this system can reasonably be; the
// decoder reads memory we fill ourselves, so its stdio layer stays out.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace vintrel {
namespace {

struct StbImageDeleter {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};
using StbImage = std::unique_ptr<stbi_uc, StbImageDeleter>;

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

}  // namespace

Picture LoadPicture(const std::string& path) {
  std::error_code status;
  const std::filesystem::path file(path);
  if (!std::filesystem::exists(file, status)) {
    throw Error(FILE_NOT_FOUND_STATUS, "The picture file \"" + path + "\" was not found.");
  }
  if (!std::filesystem::is_regular_file(file, status)) {
    throw Error(D3DXERR_INVALIDDATA, "The picture file \"" + path + "\" is not a file.");
  }
  std::vector<std::uint8_t> bytes;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
      throw Error(D3DXERR_INVALIDDATA, "The picture file \"" + path + "\" could not be opened.");
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The stream reports read errors this way, e.g. for a file that vanished.
    throw Error(D3DXERR_INVALIDDATA, "The picture file \"" + path + "\" could not be read.");
  }
  return DecodePicture(bytes, "\"" + path + "\"");
}

Picture DecodePicture(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw Error(D3DXERR_INVALIDDATA, "The picture file " + what + " holds no picture that can be read.");
  }
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  StbImage rgba(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                      &channelsInFile, STBI_rgb_alpha));
  if (!rgba || width <= 0 || height <= 0) {
    const char* reason = stbi_failure_reason();
    throw Error(D3DXERR_INVALIDDATA, "The picture file " + what + " holds no picture that can be read (" +
                                         (reason != nullptr ? reason : "unknown format") + ").");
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
