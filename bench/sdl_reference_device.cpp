/*
 * Turns the saver's Direct3D calls into SDL drawing on one SdlCanvas, which the device and its
 * textures own together. The texture loader gets the canvas from the device it is handed and
 * uploads each picture to it. SetTexture then notes the current SDL texture, DrawPrimitiveUP
 * queues a quad with it, and Present makes SDL carry out the queue. A failed SDL call becomes an
 * Error carrying SDL's own text.
 */
#include "sdl_reference_device.h"

#include <array>
#include <cstring>
#include <string>

#include "bench_runtime.h"
#include "platform/error.h"
#include "platform/texture_picture.h"

namespace vintrel::bench {
namespace {

[[noreturn]] void SdlFailed(const char* what) { throw Error(E_FAIL_STATUS, std::string(what) + ": " + SDL_GetError()); }

// Mirrors the 32-byte vertex the caller passes: 16 bytes of position, 8 of colours, 8 of texture
// coordinates. Field order and size must match, since DrawPrimitiveUP copies raw bytes into it.
struct RecordOfVertex {
  float Sx, Sy, Sz, Rhw;
  std::uint32_t Diffuse, Specular;
  float Tu, Tv;
};

// The reference returned is to the device's own member, so it is good only while the device lives.
const std::shared_ptr<SdlCanvas>& CanvasOf(const std::shared_ptr<Direct3DDevice8>& device) {
  const auto* sdl = dynamic_cast<const SdlReferenceDevice*>(device.get());
  if (sdl == nullptr) throw Error(D3DERR_INVALIDCALL, "not an SDL reference device");
  return sdl->Canvas();
}

}  // namespace

// The surface is declared before the renderer, so it is made first and destroyed last, as the
// renderer draws into it.
SdlCanvas::SdlCanvas()
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565)),
      renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr) {
  if (!renderer_) SdlFailed("SDL software renderer");
}

// The parameter has been moved from by the time the texture is made, so the member canvas_ is
// used. Being declared first, it also outlives the texture.
SdlTexture::SdlTexture(std::shared_ptr<SdlCanvas> canvas, const Picture& picture)
    : canvas_(std::move(canvas)),
      texture_(SDL_CreateTexture(canvas_->Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 picture.Width, picture.Height)) {
  // The pitch is in bytes at four per pixel: a picture 640 wide has rows of 2560. The chain stops
  // at the first failure, so SDL_GetError describes that one.
  if (!texture_ || SDL_UpdateTexture(texture_.get(), nullptr, picture.Argb.data(), picture.Width * 4) != 0 ||
      SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_BLEND) != 0 ||
      SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest) != 0) {
    SdlFailed("SDL texture");
  }
}

SdlReferenceDevice::SdlReferenceDevice() : canvas_(std::make_shared<SdlCanvas>()) {}

void SdlReferenceDevice::Clear(std::int32_t, const D3DRECT*, std::int32_t, std::uint32_t color, float,
                               std::int32_t) {
  // Shifting and narrowing picks out one byte each: 0x00102030 gives red 16, green 32, blue 48.
  // Alpha is fixed at opaque, and the whole target is cleared whatever rectangles are passed.
  if (SDL_SetRenderDrawColor(canvas_->Renderer(), static_cast<Uint8>(color >> 16U), static_cast<Uint8>(color >> 8U),
                             static_cast<Uint8>(color), 255) != 0 ||
      SDL_RenderClear(canvas_->Renderer()) != 0) {
    SdlFailed("SDL clear");
  }
}

void SdlReferenceDevice::SetTexture(std::int32_t, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  // A null texture, or one of another kind, gives a null handle, and quads are then drawn without
  // a texture.
  const auto* sdl = dynamic_cast<const SdlTexture*>(texture.get());
  texture_ = sdl != nullptr ? sdl->Handle() : nullptr;
  // Keeps the texture alive while the raw handle is in use, even if the caller drops its own
  // reference.
  textureReference_ = texture;
}

void SdlReferenceDevice::DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount,
                                         const void* vertexStreamZeroData, std::int32_t vertexStreamZeroStride) {
  // The code below reads exactly four vertices of 32 bytes, 128 in all, so any other shape is
  // refused before the data is touched.
  if (primitiveType != D3DPT_TRIANGLESTRIP || primitiveCount != 2 || vertexStreamZeroStride != 32) {
    throw Error(D3DERR_INVALIDCALL, "the reference draws quads only");
  }
  std::array<SDL_Vertex, 4> vertices{};
  const auto* bytes = static_cast<const std::uint8_t*>(vertexStreamZeroData);
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    RecordOfVertex record;
    // Copying avoids assuming anything about the alignment of the untyped data. Only position and
    // texture coordinates are used afterwards.
    std::memcpy(&record, bytes + 32 * k, sizeof record);
    // SDL multiplies alpha by the vertex colour too: opaque white keeps the texture's.
    vertices[k] = SDL_Vertex{{record.Sx, record.Sy}, {255, 255, 255, 255}, {record.Tu, record.Tv}};
  }
  // The strip's triangles: (0, 1, 2) and (1, 3, 2).
  static constexpr std::array<int, 6> kIndices{0, 1, 2, 1, 3, 2};
  if (SDL_RenderGeometry(canvas_->Renderer(), texture_, vertices.data(), 4, kIndices.data(), 6) != 0) {
    SdlFailed("SDL_RenderGeometry");
  }
}

void SdlReferenceDevice::Present(const RECT*, const RECT*, WindowHandle, const void*) {
  // Without the flush, queued quads could be drawn during a later frame and counted in its time.
  if (SDL_RenderFlush(canvas_->Renderer()) != 0) SdlFailed("SDL_RenderFlush");
}

std::shared_ptr<Direct3DTexture8> SdlTextureLoader::CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                                          std::string_view srcFile) {
  return std::make_shared<SdlTexture>(CanvasOf(device), LoadPicture(NativePath(srcFile)));
}

std::shared_ptr<Direct3DTexture8> SdlTextureLoader::CreateTextureFromFileEx(
    const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile, std::int32_t width, std::int32_t height,
    std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t colorKey,
    D3DXIMAGE_INFO*, PALETTEENTRY*) {
  // The loaders' own picture step: the key judges the picture's own pixels.
  const std::string path = NativePath(srcFile);
  const std::string what = "\"" + path + "\"";
  StdioPictureFile file(path, what);
  // Of the caller's options only the size and the colour key take effect.
  return std::make_shared<SdlTexture>(CanvasOf(device),
                                      LoadTexturePicture(file, what, TextureRequest{width, height, colorKey}).Texels);
}

}  // namespace vintrel::bench
