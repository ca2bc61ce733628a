/*
 * Loads picture files into textures for the software device. Both creation calls check that a
 * device was given, translate the path, decode the picture through the shared loader and move its
 * texels into a new SoftwareTexture. The extended call first refuses arguments the device can't
 * honour, so a bad argument is reported before the file is opened.
 */
#include "platform/software_device/software_d3dx8.h"

#include <utility>

#include "platform/error.h"
#include "platform/picture.h"
#include "platform/texture_picture.h"
#include "platform/software_device/software_texture.h"

namespace vintrel::software_device {
namespace {

[[noreturn]] void InvalidCall(const std::string& what) { throw Error(D3DERR_INVALIDCALL, "Invalid call: " + what); }

// The device is needed just to be present: the texture is made without it.
void RequireDevice(const std::shared_ptr<Direct3DDevice8>& device) {
  if (!device) InvalidCall("no device to create the texture for");
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The picture at `path` as a texture of the size asked for, held to the
// device's largest.
TexturePicture LoadForTexture(const std::string& path, std::int32_t width, std::int32_t height,
                              std::uint32_t colorKey) {
  // The quoted path serves as the picture's name for both the file and the decoder.
  const std::string what = Quoted(path);
  StdioPictureFile file(path, what);
  return LoadTexturePicture(file, what, TextureRequest{width, height, colorKey, false, kMaxTextureSide});
}

}  // namespace

SoftwareD3DX8::SoftwareD3DX8(std::function<std::string(std::string_view)> toNativePath)
    : toNativePath_(std::move(toNativePath)) {}

// An empty std::function throws when called, hence the test; without a translator the path is used
// as given.
std::string SoftwareD3DX8::NativePath(std::string_view srcFile) const {
  return toNativePath_ ? toNativePath_(srcFile) : std::string(srcFile);
}

std::shared_ptr<Direct3DTexture8> SoftwareD3DX8::CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                                       std::string_view srcFile) {
  RequireDevice(device);
  const std::string path = NativePath(srcFile);
  // Decoding and creating the texture both run inside the wrapper, so running out of memory in
  // either is reported the same way, under the quoted path.
  return WithPictureMemory(Quoted(path), [&] {
    return std::make_shared<SoftwareTexture>(LoadForTexture(path, D3DX_DEFAULT, D3DX_DEFAULT, 0).Texels);
  });
}

std::shared_ptr<Direct3DTexture8> SoftwareD3DX8::CreateTextureFromFileEx(
    const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile, std::int32_t width,
    std::int32_t height, std::int32_t mipLevels, std::int32_t usage, std::int32_t format, std::int32_t pool,
    std::int32_t filter, std::int32_t mipFilter, std::uint32_t colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY* palette) {
  RequireDevice(device);
  // Zero passes as well as D3DX_DEFAULT, since both ask for the picture's own size; other negative
  // sizes are refused.
  if ((width < 0 && width != D3DX_DEFAULT) || (height < 0 && height != D3DX_DEFAULT)) {
    InvalidCall("texture size " + std::to_string(width) + " x " + std::to_string(height));
  }
  // Only the first level is ever sampled, so any mipmap request is met by it.
  if (mipLevels < D3DX_DEFAULT) InvalidCall("mip levels " + std::to_string(mipLevels));
  if (usage != 0) InvalidCall("texture usage " + std::to_string(usage));
  // D3DFMT_UNKNOWN leaves the choice to the loader.
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8) InvalidCall("texture format " + std::to_string(format));
  if (pool != D3DPOOL_MANAGED && pool != D3DPOOL_DEFAULT) InvalidCall("memory pool " + std::to_string(pool));
  if (filter != D3DX_FILTER_POINT && filter != D3DX_FILTER_NONE) InvalidCall("filter " + std::to_string(filter));
  if (mipFilter != D3DX_FILTER_POINT && mipFilter != D3DX_FILTER_NONE && mipFilter != D3DX_DEFAULT) {
    InvalidCall("mip filter " + std::to_string(mipFilter));
  }
  // Left unwritten, even when the caller passes one.
  static_cast<void>(palette);

  const std::string path = NativePath(srcFile);
  return WithPictureMemory(Quoted(path), [&] {
    TexturePicture loaded = LoadForTexture(path, width, height, colorKey);
    // Without a filter the picture would be cut or padded, which no caller wants.
    if (filter == D3DX_FILTER_NONE &&
        (loaded.Texels.Width != loaded.Source.Width || loaded.Texels.Height != loaded.Source.Height)) {
      // Compares the size actually produced, so a picture of 100 x 60 asked for at 128 x 64 is
      // refused here, and so is one that was reduced to the device's largest side.
      InvalidCall("resizing a texture without a filter");
    }
    // Filled in after the filter check, so a load that fails or is refused leaves the caller's
    // structure as it was.
    if (srcInfo != nullptr) {
      *srcInfo = loaded.Source;
    }
    return std::make_shared<SoftwareTexture>(std::move(loaded.Texels));
  });
}

}  // namespace vintrel::software_device
