#pragma once
// The composing display device: draws pre-transformed, textured triangles
// into a 640 x 480 R5G6B5 frame in memory by Direct3D 8's rules, and hands
// each finished frame to a presenter. Misuse fails as Direct3D 8 fails, with
// vintrel::Error(D3DERR_INVALIDCALL).
//
// It is fast for draw streams in which
// - a frame starts with a whole clear and the same small first draw as the
//   frame before: FrameStore renders that start once and later restores
//   only what the rest of the frame changed;
// - many small axis-aligned quads follow (up to 8 x 8 pixels), of one size
//   and texture mapping, white, over a small opaque or colour-keyed texture
//   (up to 4 x 4 texels): QuadBatch keeps them and draws them together from
//   row patterns worked out once;
// - other quads that are axis-aligned rectangles take the quad path, without
//   edge tests, sharing texel maps (AxisMap) between quads of one size and
//   mapping;
// - the same texture or render state is set again between draws: nothing
//   happens, and the kept quads stay kept.
// Any other stream is drawn exactly the same, only more slowly: every short
// way gives the pixels of doing each call in full, in order, through the
// general triangle path, which the device tests compare against.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/directx.h"
#include "platform/software_device/draw_context.h"
#include "platform/software_device/frame.h"
#include "platform/software_device/frame_presenter.h"
#include "platform/software_device/frame_store.h"
#include "platform/software_device/quad_batch.h"
#include "platform/software_device/rasteriser.h"

namespace vintrel::software_device {

class SoftwareDevice final : public Direct3DDevice8 {
 public:
  // Only 640 x 480, D3DFMT_R5G6B5, one back buffer and no depth buffer can be
  // honoured: other modes give D3DERR_NOTAVAILABLE, parameters Direct3D 8
  // itself refuses give D3DERR_INVALIDCALL. The presenter may be null.
  SoftwareDevice(const D3DPRESENT_PARAMETERS& parameters, std::unique_ptr<FramePresenter> presenter);

  // What is being drawn.
  const Frame& BackBuffer() const;
  // The frame Present showed last (black before the first).
  const Frame& LastPresented() const;

  void SetVertexShader(std::int32_t handle) override;
  void SetRenderState(std::int32_t state, std::int32_t value) override;
  void Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color, float z,
             std::int32_t stencil) override;
  void BeginScene() override;
  void EndScene() override;
  void SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) override;
  void DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertexStreamZeroData,
                       std::int32_t vertexStreamZeroStride) override;
  std::int32_t ShowCursor(std::int32_t show) override;
  void Present(const RECT* sourceRect, const RECT* destRect, WindowHandle destWindowOverride,
               const void* dirtyRegion) override;

 private:
  static constexpr int kTextureStages = 8;

  DrawContext CurrentContext() const;
  void DrawAnyPrimitive(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertexStreamZeroData,
                        std::int32_t vertexStreamZeroStride);
  // Whether a strip of two triangles may be kept for later right away.
  void UpdateQuadsWelcome();
  // Draws the kept quads: before anything that may change or read pixels.
  void DrawKeptQuads() const;
  void StateChanged();

  std::unique_ptr<FramePresenter> presenter_;
  Rasteriser rasteriser_;
  mutable FrameStore frames_{rasteriser_};
  // Drawn when the back buffer is read, too.
  mutable QuadBatch quads_;
  bool quadsWelcome_ = false;
  std::vector<FrameRect> presentedChanges_;

  bool inScene_ = false;
  bool cursorVisible_ = true;
  std::int32_t vertexShader_ = 0;
  BlendState blend_;
  std::int32_t cullMode_ = D3DCULL_CCW;
  std::array<std::shared_ptr<Direct3DBaseTexture8>, kTextureStages> textures_;
};

}  // namespace vintrel::software_device
