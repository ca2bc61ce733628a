/*
 * Emulates a Direct3D 8 device that draws pre-transformed vertices into a 640 x 480 frame in
 * 16-bit colour. A draw call ends in one of three ways: recorded for later after a clear, kept in
 * a batch of quads, or rasterised at once. Kept quads share one drawing state, so they are drawn
 * before that state changes and before the frame is cleared, read, presented or drawn on directly.
 * Calls must follow scene order: draws go between BeginScene and EndScene, and Present comes
 * outside them.
 */
#include "platform/software_device/software_device.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/software_device/pixel_rules.h"
#include "platform/software_device/software_texture.h"

namespace vintrel::software_device {
namespace {

// The flags add up to 4 + 64 + 128 + 256 = 452, the number the error messages quote.
constexpr std::int32_t kTlVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr std::int32_t kTlVertexStride = 32;
// As many primitives as the adapters of Direct3D 8's day took in one call.
constexpr std::int32_t kMostPrimitives = 65535;
constexpr std::int32_t kClearZBuffer = 2;
constexpr std::int32_t kClearStencil = 4;
constexpr std::int32_t kSwapEffectDiscard = 1;
constexpr std::int32_t kSwapEffectCopyVSync = 4;
constexpr std::int32_t kMostBackBuffers = 3;
constexpr std::int32_t kLockableBackBufferFlag = 1;

[[noreturn]] void InvalidCall(const std::string& what) { throw Error(D3DERR_INVALIDCALL, "Invalid call: " + what); }
[[noreturn]] void NotAvailable(const std::string& what) {
  throw Error(D3DERR_NOTAVAILABLE, "Not available: " + what);
}

// Values outside what the interface allows are invalid calls; allowed values this device doesn't
// offer are not available. The first kind is tested first, so 4 back buffers are invalid while 2
// are merely not available.
void CheckParameters(const D3DPRESENT_PARAMETERS& p) {
  if (p.BackBufferCount < 0 || p.BackBufferCount > kMostBackBuffers) {
    InvalidCall(std::to_string(p.BackBufferCount) + " back buffers");
  }
  if (p.SwapEffect < kSwapEffectDiscard || p.SwapEffect > kSwapEffectCopyVSync) {
    InvalidCall("swap effect " + std::to_string(p.SwapEffect));
  }
  if ((p.Flags & ~kLockableBackBufferFlag) != 0) InvalidCall("presentation flags " + std::to_string(p.Flags));
  if (p.BackBufferWidth != Frame::kWidth || p.BackBufferHeight != Frame::kHeight) {
    NotAvailable("a display of " + std::to_string(p.BackBufferWidth) + " x " + std::to_string(p.BackBufferHeight) +
                 " pixels; only 640 x 480");
  }
  if (p.BackBufferFormat != D3DFMT_R5G6B5) {
    NotAvailable("back buffer format " + std::to_string(p.BackBufferFormat) + "; only D3DFMT_R5G6B5");
  }
  // Direct3D 8 reads a count of 0 as 1.
  if (p.BackBufferCount > 1) NotAvailable(std::to_string(p.BackBufferCount) + " back buffers; only one");
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) NotAvailable("multisampling");
  if (p.EnableAutoDepthStencil != 0) NotAvailable("a depth buffer");
}

}  // namespace

// The presenter may be null, and frames are then flipped without being shown. Ownership is taken
// before the parameters are checked, so a refused device destroys its presenter too.
SoftwareDevice::SoftwareDevice(const D3DPRESENT_PARAMETERS& parameters, std::unique_ptr<FramePresenter> presenter)
    : presenter_(std::move(presenter)) {
  CheckParameters(parameters);
  // Past this many, the presenter is simply handed the whole frame.
  constexpr std::size_t kMostChangesTold = 4096;
  presentedChanges_.reserve(kMostChangesTold);
}

// Reading the frame has to finish the kept quads first, or the caller would miss draws it has
// already made. That is why this const method can change the pixels.
const Frame& SoftwareDevice::BackBuffer() const {
  DrawKeptQuads();
  return frames_.Back();
}

// Draws the batch under the context it was last given and reports the touched pixels to the
// frames. Callers run it before they alter anything that context depends on; with an empty batch
// it costs one test.
void SoftwareDevice::DrawKeptQuads() const {
  if (!quads_.Empty()) {
    frames_.Changed(quads_.Draw(frames_.Target()));
  }
}

// Hands the new state to the batch. Call it after the member has changed and with earlier quads
// already drawn, since those belong to the old state. The shared texture pointer goes along with
// the context, which holds a plain one.
void SoftwareDevice::StateChanged() {
  quads_.SetContext(CurrentContext(), textures_[0]);
  UpdateQuadsWelcome();
}

// Sums up in one flag what DrawPrimitiveUP would otherwise test for every quad: the batch accepts
// the current state, a scene is open, the vertex format is set and the next draw wouldn't be
// deferred.
void SoftwareDevice::UpdateQuadsWelcome() {
  // Late to become true is harmless (the long way keeps the quad too); late
  // to become false is not, so every change that can make it false calls this.
  quadsWelcome_ = quads_.Active() && inScene_ && vertexShader_ == kTlVertexFormat && !frames_.WouldDeferNextDraw();
}

// Needs no drawing of kept quads: Present draws them before it flips, so later ones belong to the
// back buffer.
const Frame& SoftwareDevice::LastPresented() const { return frames_.Presented(); }

// One format is accepted, so setting it again can't change how kept quads are drawn, and they stay
// kept.
void SoftwareDevice::SetVertexShader(std::int32_t handle) {
  if (handle != kTlVertexFormat) {
    InvalidCall("vertex shader " + std::to_string(handle) + "; only pre-transformed vertices of format 452");
  }
  vertexShader_ = handle;
  UpdateQuadsWelcome();
}

// Each state that matters follows the same order: validate, draw the kept quads under the old
// value, store the new one, then tell the batch. Setting an unchanged value skips all of this, so
// repeated state calls don't break up a batch.
void SoftwareDevice::SetRenderState(std::int32_t state, std::int32_t value) {
  switch (state) {
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: {
      if (!IsSupportedBlend(value)) InvalidCall("blend factor " + std::to_string(value));
      std::int32_t& factor = state == D3DRS_SRCBLEND ? blend_.Source : blend_.Destination;
      if (factor != value) {
        DrawKeptQuads();
        factor = value;
        StateChanged();
      }
      break;
    }
    case D3DRS_ALPHABLENDENABLE:
      // Compared as true or false, so going from 1 to 5 is no change.
      if (blend_.Enabled != (value != 0)) {
        DrawKeptQuads();
        blend_.Enabled = value != 0;
        StateChanged();
      }
      break;
    case D3DRS_CULLMODE:
      if (value != D3DCULL_NONE && value != D3DCULL_CW && value != D3DCULL_CCW) {
        InvalidCall("cull mode " + std::to_string(value));
      }
      if (cullMode_ != value) {
        DrawKeptQuads();
        cullMode_ = value;
        StateChanged();
      }
      break;
    default:
      // States that play no part in drawing pre-transformed vertices here.
      break;
  }
}

void SoftwareDevice::Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color,
                           float z, std::int32_t stencil) {
  static_cast<void>(z);
  static_cast<void>(stencil);
  // Count and pointer must agree: either no rectangles and a null pointer, which clears the whole
  // frame, or a positive count with a list.
  if (count < 0 || (count > 0 && rects == nullptr) || (count == 0 && rects != nullptr)) {
    InvalidCall("clear of " + std::to_string(count) + " rectangles");
  }
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | kClearZBuffer | kClearStencil)) != 0) {
    InvalidCall("clear flags " + std::to_string(flags));
  }
  // These flags are known to the interface, so they pass the test above and are refused here for
  // want of a depth buffer.
  if ((flags & (kClearZBuffer | kClearStencil)) != 0) InvalidCall("clearing a depth buffer the device lacks");
  // Quads kept so far came before the clear; drawn later, they would cover it.
  DrawKeptQuads();

  const std::uint16_t colour = To565(color);
  if (count == 0) {
    frames_.ClearAll(colour);
    // A full clear can cause the next draw to be deferred, so the short way for quads may have to
    // close.
    UpdateQuadsWelcome();
    return;
  }
  Frame& target = frames_.Target();
  for (std::int32_t k = 0; k < count; ++k) {
    const D3DRECT& r = rects[k];
    // Clamping keeps the fill inside the pixel array. A rectangle from x 700 to 800 becomes 640 to
    // 640 and has nothing to fill.
    const PixelBounds bounds{std::clamp(r.x1, 0, Frame::kWidth), std::clamp(r.y1, 0, Frame::kHeight),
                             std::clamp(r.x2, 0, Frame::kWidth), std::clamp(r.y2, 0, Frame::kHeight)};
    if (bounds.Empty()) continue;
    for (int y = bounds.Y0; y < bounds.Y1; ++y) {
      auto row = target.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * Frame::kWidth;
      std::fill(row + bounds.X0, row + bounds.X1, colour);
    }
    frames_.Changed(bounds);
  }
}

void SoftwareDevice::BeginScene() {
  if (inScene_) InvalidCall("BeginScene inside a scene");
  inScene_ = true;
  UpdateQuadsWelcome();
}

// Draws the batch before the scene closes, so no quads are left waiting between scenes.
void SoftwareDevice::EndScene() {
  if (!inScene_) InvalidCall("EndScene without BeginScene");
  DrawKeptQuads();
  inScene_ = false;
  UpdateQuadsWelcome();
}

void SoftwareDevice::SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  if (stage < 0 || stage >= kTextureStages) InvalidCall("texture stage " + std::to_string(stage));
  auto& bound = textures_[static_cast<std::size_t>(stage)];
  if (bound == texture) {
    return;  // set again unchanged: the kept quads stay kept
  }
  // Null unbinds the stage. The type is checked here so that CurrentContext can use a plain
  // static_cast, and before the batch is drawn, so a refused texture changes nothing.
  if (texture && dynamic_cast<const SoftwareTexture*>(texture.get()) == nullptr) {
    InvalidCall("a texture this device did not create");
  }
  DrawKeptQuads();
  bound = texture;
  // Later stages aren't part of the drawing context.
  if (stage == 0) StateChanged();
}

DrawContext SoftwareDevice::CurrentContext() const {
  // Only stage 0 is enabled by default; later stages pass its result on.
  return {static_cast<const SoftwareTexture*>(textures_[0].get()), blend_, cullMode_};
}

// The short way for the commonest sprite draw. The scene and vertex format checks are folded into
// quadsWelcome_; a quad that the batch turns down, or that finds it full, goes the long way, which
// repeats the checks and throws where needed.
void SoftwareDevice::DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount,
                                     const void* vertexStreamZeroData, std::int32_t vertexStreamZeroStride) {
  // A quad kept at once: every check of DrawAnyPrimitive passes, and the
  // state lets quads be kept.
  if (primitiveType == D3DPT_TRIANGLESTRIP && primitiveCount == 2 && vertexStreamZeroStride == kTlVertexStride &&
      vertexStreamZeroData != nullptr && quadsWelcome_ && !quads_.Full() &&
      quads_.Keep(static_cast<const std::uint8_t*>(vertexStreamZeroData)) == QuadBatch::Outcome::Kept) {
    return;
  }
  DrawAnyPrimitive(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride);
}

// Validates fully before touching any state, then picks the first outcome that applies: record the
// draw, keep it as a quad, or rasterise it.
void SoftwareDevice::DrawAnyPrimitive(std::int32_t primitiveType, std::int32_t primitiveCount,
                                      const void* vertexStreamZeroData, std::int32_t vertexStreamZeroStride) {
  if (!inScene_) InvalidCall("DrawPrimitiveUP outside BeginScene and EndScene");
  if (vertexShader_ != kTlVertexFormat) InvalidCall("DrawPrimitiveUP without a vertex format");
  if (vertexStreamZeroStride != kTlVertexStride) {
    InvalidCall("vertex stride " + std::to_string(vertexStreamZeroStride) + " for format 452");
  }
  if (vertexStreamZeroData == nullptr) InvalidCall("DrawPrimitiveUP without vertices");
  if (primitiveCount < 1 || primitiveCount > kMostPrimitives) {
    InvalidCall(std::to_string(primitiveCount) + " primitives");
  }
  const std::int64_t vertexCount = VerticesOf(primitiveType, primitiveCount);
  if (vertexCount == 0) InvalidCall("primitive type " + std::to_string(primitiveType));

  const auto* vertices = static_cast<const std::uint8_t*>(vertexStreamZeroData);
  const DrawContext context = CurrentContext();
  // Draws with more vertices than a record holds aren't deferred and go on to the steps below.
  if (vertexCount <= RecordedDraw::kMostVertices && frames_.WouldDeferNextDraw()) {
    RecordedDraw draw;
    draw.PrimitiveType = primitiveType;
    draw.PrimitiveCount = primitiveCount;
    // The caller may reuse its vertex memory as soon as this call returns, so the record takes a
    // copy.
    std::memcpy(draw.Vertices.data(), vertices, static_cast<std::size_t>(vertexCount) * sizeof(VertexRecord));
    // The context holds a plain pointer; this reference keeps the texture alive until the recorded
    // draw is done with, even if the program releases it.
    draw.TextureReference = textures_[0];
    draw.Context = context;
    frames_.DeferAfterClear(std::move(draw));
    // The deferred draw may alter whether the next one is deferred too.
    UpdateQuadsWelcome();
    return;
  }
  // Opens the short way again once draws are no longer deferred.
  UpdateQuadsWelcome();
  if (primitiveType == D3DPT_TRIANGLESTRIP && primitiveCount == 2 && quads_.Active()) {
    // A full batch is drawn to make room, after which this quad can start the next one.
    if (quads_.Full()) DrawKeptQuads();
    if (quads_.Keep(vertices) == QuadBatch::Outcome::Kept) return;
  }
  // Earlier quads go first, because this draw may overlap them and must end up on top.
  DrawKeptQuads();
  Frame& target = frames_.Target();
  frames_.Changed(rasteriser_.Draw(target, context, primitiveType, primitiveCount, vertices));
}

// Returns the previous visibility, as 1 or 0. The new one is stored before the presenter is asked,
// so it holds even if the presenter throws.
std::int32_t SoftwareDevice::ShowCursor(std::int32_t show) {
  const bool wasVisible = cursorVisible_;
  cursorVisible_ = show != 0;
  if (presenter_) {
    try {
      presenter_->SetCursorVisible(cursorVisible_);
    } catch (const std::exception&) {
      // The cursor call reports no status: a presenter that cannot change the
      // cursor leaves it as it is.
    }
  }
  return wasVisible ? 1 : 0;
}

void SoftwareDevice::Present(const RECT* sourceRect, const RECT* destRect, WindowHandle destWindowOverride,
                             const void* dirtyRegion) {
  if (inScene_) InvalidCall("Present inside a scene");
  if (sourceRect != nullptr || destRect != nullptr || dirtyRegion != nullptr) {
    InvalidCall("Present of part of a flipped back buffer");
  }
  if (destWindowOverride != 0) InvalidCall("Present to another window in full-screen mode");
  // The last quads must reach the back buffer before the flip makes it the presented frame.
  DrawKeptQuads();
  if (!presenter_) {
    frames_.Flip();
    return;
  }
  // When the flip can list what changed, the presenter gets the list along with the frame;
  // otherwise it gets the whole frame. The list is a member, so its storage is reused from one
  // Present to the next.
  if (frames_.Flip(&presentedChanges_)) {
    presenter_->PresentChanges(frames_.Presented(), presentedChanges_);
  } else {
    presenter_->PresentFrame(frames_.Presented());
  }
}

}  // namespace vintrel::software_device
