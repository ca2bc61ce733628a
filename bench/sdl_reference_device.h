#pragma once
// The reference the composing device is measured against: the same
// Direct3D 8 calls carried out by SDL's own software renderer into a 640 x 480
// RGB565 surface, each quad one SDL_RenderGeometry call with alpha blending,
// textures as SDL textures sampled at the nearest texel.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/directx.h"
#include "platform/picture.h"

namespace vintrel::bench {

struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }
};
struct SdlRendererDeleter {
  void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};
struct SdlTextureDeleter {
  void operator()(SDL_Texture* texture) const noexcept { SDL_DestroyTexture(texture); }
};

// The surface and its renderer; shared by the device and its textures so the
// renderer outlives every texture made on it.
class SdlCanvas {
 public:
  SdlCanvas();
  SDL_Renderer* Renderer() const { return renderer_.get(); }

 private:
  std::unique_ptr<SDL_Surface, SdlSurfaceDeleter> surface_;
  std::unique_ptr<SDL_Renderer, SdlRendererDeleter> renderer_;
};

class SdlTexture final : public Direct3DTexture8 {
 public:
  SdlTexture(std::shared_ptr<SdlCanvas> canvas, const Picture& picture);
  SDL_Texture* Handle() const { return texture_.get(); }

 private:
  std::shared_ptr<SdlCanvas> canvas_;
  std::unique_ptr<SDL_Texture, SdlTextureDeleter> texture_;
};

class SdlReferenceDevice final : public Direct3DDevice8 {
 public:
  SdlReferenceDevice();
  const std::shared_ptr<SdlCanvas>& Canvas() const { return canvas_; }

  void SetVertexShader(std::int32_t) override {}
  void SetRenderState(std::int32_t, std::int32_t) override {}
  void Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color, float z,
             std::int32_t stencil) override;
  void BeginScene() override {}
  void EndScene() override {}
  void SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) override;
  void DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertexStreamZeroData,
                       std::int32_t vertexStreamZeroStride) override;
  std::int32_t ShowCursor(std::int32_t) override { return 0; }
  // Carries out every command SDL has batched up.
  void Present(const RECT*, const RECT*, WindowHandle, const void*) override;

 private:
  std::shared_ptr<SdlCanvas> canvas_;
  SDL_Texture* texture_ = nullptr;
  std::shared_ptr<Direct3DBaseTexture8> textureReference_;
};

// Loads pictures by the shared picture step into SDL textures of the device.
class SdlTextureLoader final : public D3DX8 {
 public:
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                          std::string_view srcFile) override;
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFileEx(const std::shared_ptr<Direct3DDevice8>& device,
                                                            std::string_view srcFile, std::int32_t width,
                                                            std::int32_t height, std::int32_t, std::int32_t,
                                                            std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                            std::uint32_t colorKey, D3DXIMAGE_INFO*,
                                                            PALETTEENTRY*) override;
};

}  // namespace vintrel::bench
