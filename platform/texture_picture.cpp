/*
 * Turns picture data into 32-bit ARGB texels at the size a texture request calls for.
 * LoadTexturePicture is the common path: it checks the header, decodes to RGBA bytes, records the
 * source information and then samples with the size from FitTexture. LoadPicture and DecodePicture
 * feed it a file on disk or bytes in memory with a default request, so their result keeps the
 * picture's own size. ResizePointSampled stands apart and rescales texels that are already ARGB.
 */
#include "platform/texture_picture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/picture_decoder.h"
#include "platform/picture_reader.h"
#include "platform/point_sampling.h"

// The texture step: from a file, through the gate and the decoder, to the
// texels of a texture at the size D3DX's rules give it.
namespace vintrel {
namespace {

// Runs before sizes are cast to std::size_t, where a negative side would turn into a huge
// allocation.
std::int32_t CheckedTarget(std::int32_t size, const char* what) {
  if (size <= 0) {
    throw Error(D3DERR_INVALIDCALL, std::string("Invalid picture ") + what + " " + std::to_string(size));
  }
  return size;
}

// Doubles from 1, so 600 gives 1024, 512 stays 512, and zero or less gives 1. The stop at 1 << 30
// keeps the doubling from overflowing; a larger value gets 1 << 30, which is below it.
std::int32_t PowerOfTwoAtLeast(std::int32_t value) {
  std::int32_t power = 1;
  while (power < value && power < (1 << 30)) {
    power *= 2;
  }
  return power;
}

// Reorders bytes R, G, B, A into one word: 11 22 33 44 (hex) becomes 0x44112233. Each byte is
// widened to unsigned first, since shifting a promoted int by 24 could reach the sign bit.
std::uint32_t ArgbOf(const std::uint8_t* rgba) {
  return static_cast<std::uint32_t>(rgba[3]) << 24U | static_cast<std::uint32_t>(rgba[0]) << 16U |
         static_cast<std::uint32_t>(rgba[1]) << 8U | static_cast<std::uint32_t>(rgba[2]);
}

// Pictures without an alpha channel come out of the decoder with alpha 255.
bool HasTransparency(const DecodedPixels& pixels) {
  const std::size_t count = static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Height);
  for (std::size_t i = 0; i < count; ++i) {
    if (pixels.Rgba[i * 4 + 3] != 0xFFU) {
      return true;
    }
  }
  return false;
}

// Straight from the decoder's pixels to the texture's: the colour key
// judges the picture's own pixels, and only those sampled are touched.
Picture SampledTexels(const DecodedPixels& pixels, const TextureRequest& request) {
  const TextureSize target = FitTexture(pixels.Width, pixels.Height, request);
  Picture texels;
  texels.Width = CheckedTarget(target.Width, "width");
  texels.Height = CheckedTarget(target.Height, "height");
  texels.Argb.resize(static_cast<std::size_t>(target.Width) * static_cast<std::size_t>(target.Height));
  // The column mapping is the same for every row, so it is worked out once.
  std::vector<std::int32_t> sourceColumn(static_cast<std::size_t>(target.Width));
  for (std::int32_t x = 0; x < target.Width; ++x) {
    sourceColumn[static_cast<std::size_t>(x)] = SourceIndexUnderCentre(x, target.Width, pixels.Width);
  }
  // Advances one texel per column and is never reset, so the rows lie back to back with no
  // padding.
  std::uint32_t* to = texels.Argb.data();
  for (std::int32_t y = 0; y < target.Height; ++y) {
    const auto sourceRow = static_cast<std::size_t>(SourceIndexUnderCentre(y, target.Height, pixels.Height));
    const std::uint8_t* row = pixels.Rgba.get() + sourceRow * static_cast<std::size_t>(pixels.Width) * 4;
    for (const std::int32_t column : sourceColumn) {
      *to++ = KeyedTexel(ArgbOf(row + static_cast<std::size_t>(column) * 4), request.ColorKey);
    }
  }
  return texels;
}

}  // namespace

// Rounding touches only sides taken from the picture, and each side is capped alone, so
// proportions may change: 600 x 300 with PowerOfTwo and MaxSide 512 becomes 1024 x 512, then 512 x
// 512.
TextureSize FitTexture(std::int32_t sourceWidth, std::int32_t sourceHeight, const TextureRequest& request) {
  const auto fromPicture = [&](std::int32_t own) {
    return request.PowerOfTwo ? PowerOfTwoAtLeast(own) : own;
  };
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
    PictureReader reader(file, what);
    // The header has to pass before DecodePixels runs, which needs the size found here.
    const PictureSize size = CheckPictureHeader(reader.Head(), file.Size(), what);
    const DecodedPixels pixels = DecodePixels(reader, size);
    TexturePicture result;
    result.Source.Width = pixels.Width;
    result.Source.Height = pixels.Height;
    result.Source.Depth = 1;
    result.Source.MipLevels = 1;
    // Judged on the decoded pixels, before the colour key, so keying doesn't alter the reported
    // format.
    result.Source.Format = HasTransparency(pixels) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    result.Texels = SampledTexels(pixels, request);
    return result;
  });
}

Picture LoadPicture(const std::string& path) {
  const std::string what = "\"" + path + "\"";
  // The file is opened inside the guarded call, so running out of memory there is reported the
  // same way.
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
  // The signs are tested first so that the casts can't wrap; the exact count then keeps the row
  // pointers below inside the source.
  if (source.Width <= 0 || source.Height <= 0 ||
      source.Argb.size() !=
          static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(source.Height)) {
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
