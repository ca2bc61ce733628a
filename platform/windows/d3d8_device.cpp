#include "platform/windows/d3d8_device.h"

#include <algorithm>
#include <vector>

#include "platform/windows/d3d8_texture.h"
#include "platform/windows/frame_timing.h"
#include "platform/windows/present_parameters.h"
#include "platform/windows/status.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_backend {
namespace {

// Only pre-transformed vertices are merged: they depend on no transform, so
// gathering them changes nothing but the number of calls.
constexpr std::int32_t kMergedVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr std::int32_t kMergedStride = 32;
// Bounds the memory of one merged draw whatever the device allows.
constexpr std::size_t kLargestMerge = std::size_t{1} << 20U;

std::size_t LargestMerge(IDirect3DDevice8* device) {
  D3DCAPS8 caps{};
  if (FAILED(device->GetDeviceCaps(&caps)) || caps.MaxPrimitiveCount == 0) {
    return 0xFFFF;
  }
  return std::min<std::size_t>(caps.MaxPrimitiveCount, kLargestMerge);
}

// The first failure of a call's steps is the call's failure.
void ThrowFirstFailure(std::int32_t first, std::int32_t second = 0) {
  ThrowIfFailed(first < 0 ? first : second);
}

::RECT NativeRect(const vintrel::RECT& rect) { return ::RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// The refresh rate of the mode in use; 0 when it reports none.
std::uint32_t RefreshRate(IDirect3DDevice8* device) {
  D3DDISPLAYMODE mode{};
  return SUCCEEDED(device->GetDisplayMode(&mode)) ? mode.RefreshRate : 0;
}

}  // namespace

WindowsDevice::WindowsDevice(ComPtr<IDirect3DDevice8> device, const vintrel::D3DPRESENT_PARAMETERS& parameters,
                             std::unique_ptr<OtherMonitors> others, std::shared_ptr<DisplayChanges> displayChanges)
    : device_(std::move(device)),
      parameters_(parameters),
      others_(std::move(others)),
      displayChanges_(std::move(displayChanges)),
      batch_(LargestMerge(device_.Get())),
      // Without vsync (Wine on a display with no GPU, for one) Present
      // returns at once, and the snowfall, a fixed step a frame, would fall
      // as many times too fast as frames come too often.
      pacer_(FramePacer::Rule{RefreshRateToPaceBy(RefreshRate(device_.Get())), 0, FramePacer::Schedule::AfterPresent},
             WindowsFrameTiming()) {
  SetOwnStates();
}

void WindowsDevice::SetOwnStates() {
  // Texture coordinates of this program stay within 0..1. Clamped, a pixel on
  // a quad's top or left edge can't pick up the opposite edge of the picture
  // when the rasteriser lands a hair outside (Wine's GL path does).
  device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
}

void WindowsDevice::ResetIfLost() {
  if (device_->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) {
    return;  // still lost (its window is not back yet), or fine
  }
  ::D3DPRESENT_PARAMETERS native{};
  ToNative(parameters_, native);
  const HRESULT reset = device_->Reset(&native);
  displayChanges_->Note();  // the saver's mode, set again
  if (FAILED(reset)) {
    return;  // stays lost; the next Present tries again
  }
  // A reset device starts from Direct3D's defaults.
  SetOwnStates();
  if (vertexShader_ != 0) {
    device_->SetVertexShader(static_cast<DWORD>(vertexShader_));
  }
  for (const auto& [state, value] : renderStates_) {
    device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), static_cast<DWORD>(value));
  }
  for (const auto& [stage, texture] : textures_) {
    const auto* windowsTexture = dynamic_cast<const WindowsTexture*>(texture.get());
    device_->SetTexture(static_cast<DWORD>(stage), windowsTexture != nullptr ? windowsTexture->Native() : nullptr);
  }
}

// The other monitors' devices and windows go first (members go in reverse
// order), then the saver's, which gives the display its mode back.
WindowsDevice::~WindowsDevice() = default;

void WindowsDevice::SetDrawMerging(bool enabled) {
  ThrowIfFailed(DrawBatch());
  merging_ = enabled;
}

std::int32_t WindowsDevice::DrawBatch() {
  if (batch_.Empty()) {
    return 0;
  }
  const HRESULT status = device_->DrawPrimitiveUP(::D3DPT_TRIANGLELIST, static_cast<UINT>(batch_.Triangles()),
                                                  batch_.Vertices().data(), static_cast<UINT>(batch_.Stride()));
  ++nativeDrawCalls_;
  if (others_) {
    others_->DrawPrimitiveUP(::D3DPT_TRIANGLELIST, static_cast<std::int32_t>(batch_.Triangles()),
                             batch_.Vertices().data(), batch_.Stride());
  }
  batch_.Clear();
  return status;
}

bool WindowsDevice::Mergeable(std::int32_t primitiveType, std::int32_t primitiveCount, const void* data,
                              std::int32_t stride) const {
  // Anything Direct3D could refuse goes to it at once, so that it fails in
  // the call that caused it.
  return merging_ && inScene_ && vertexShader_ == kMergedVertexFormat && stride == kMergedStride &&
         data != nullptr && batch_.CanEverAccept(primitiveType, primitiveCount, stride);
}

void WindowsDevice::SetVertexShader(std::int32_t handle) {
  const std::int32_t drawn = DrawBatch();
  const HRESULT status = device_->SetVertexShader(static_cast<DWORD>(handle));
  if (SUCCEEDED(status)) {
    vertexShader_ = handle;
    if (others_) others_->SetVertexShader(handle);
  }
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::SetRenderState(std::int32_t state, std::int32_t value) {
  const std::int32_t drawn = DrawBatch();
  const HRESULT status =
      device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), static_cast<DWORD>(value));
  if (SUCCEEDED(status)) {
    renderStates_[state] = value;
    if (others_) others_->SetRenderState(state, value);
  }
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color,
                          float z, std::int32_t stencil) {
  const std::int32_t drawn = DrawBatch();
  std::vector<::D3DRECT> nativeRects;
  if (rects != nullptr && count > 0) {
    nativeRects.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      const vintrel::D3DRECT& rect = rects[i];
      nativeRects.push_back(::D3DRECT{rect.x1, rect.y1, rect.x2, rect.y2});
    }
  }
  const HRESULT status = device_->Clear(static_cast<DWORD>(count), nativeRects.empty() ? nullptr : nativeRects.data(),
                                        static_cast<DWORD>(flags), color, z, static_cast<DWORD>(stencil));
  if (others_) others_->Clear(count, rects, flags, color, z, stencil);
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::BeginScene() {
  const std::int32_t drawn = DrawBatch();
  const HRESULT status = device_->BeginScene();
  if (SUCCEEDED(status)) {
    inScene_ = true;
    if (others_) others_->BeginScene();
  }
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::EndScene() {
  const std::int32_t drawn = DrawBatch();
  const HRESULT status = device_->EndScene();
  if (inScene_ && others_) others_->EndScene();
  inScene_ = false;
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) {
  // The same texture again changes nothing: the gathered draws go on.
  if (stage == 0 && stageZeroKnown_ && texture == stageZeroTexture_) {
    return;
  }
  IDirect3DBaseTexture8* native = nullptr;
  if (texture != nullptr) {
    const auto* windowsTexture = dynamic_cast<const WindowsTexture*>(texture.get());
    if (windowsTexture == nullptr) {
      ThrowIfFailed(D3DERR_INVALIDCALL);
    }
    native = windowsTexture->Native();
  }
  const std::int32_t drawn = DrawBatch();
  const HRESULT status = device_->SetTexture(static_cast<DWORD>(stage), native);
  if (SUCCEEDED(status)) {
    textures_[stage] = texture;
    if (others_) others_->SetTexture(stage, texture);
  }
  if (stage == 0) {
    stageZeroKnown_ = SUCCEEDED(status);
    stageZeroTexture_ = SUCCEEDED(status) ? texture : nullptr;
  }
  ThrowFirstFailure(drawn, status);
}

void WindowsDevice::DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount,
                                    const void* vertexStreamZeroData, std::int32_t vertexStreamZeroStride) {
  if (Mergeable(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride)) {
    std::int32_t drawn = 0;
    if (!batch_.Accepts(primitiveType, primitiveCount, vertexStreamZeroStride)) {
      drawn = DrawBatch();
    }
    batch_.Append(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride);
    ThrowFirstFailure(drawn);
    return;
  }
  const std::int32_t drawn = DrawBatch();
  const HRESULT status =
      device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType), static_cast<UINT>(primitiveCount),
                               vertexStreamZeroData, static_cast<UINT>(vertexStreamZeroStride));
  ++nativeDrawCalls_;
  if (SUCCEEDED(status) && others_) {
    others_->DrawPrimitiveUP(primitiveType, primitiveCount, vertexStreamZeroData, vertexStreamZeroStride);
  }
  ThrowFirstFailure(drawn, status);
}

std::int32_t WindowsDevice::ShowCursor(std::int32_t show) {
  return device_->ShowCursor(show != 0 ? TRUE : FALSE) != FALSE ? -1 : 0;
}

void WindowsDevice::Present(const RECT* sourceRect, const RECT* destRect, WindowHandle destWindowOverride,
                            const void* dirtyRegion) {
  const std::int32_t drawn = DrawBatch();
  ::RECT source{};
  ::RECT destination{};
  if (sourceRect != nullptr) {
    source = NativeRect(*sourceRect);
  }
  if (destRect != nullptr) {
    destination = NativeRect(*destRect);
  }
  pacer_.BeforePresent();
  const HRESULT status = device_->Present(sourceRect != nullptr ? &source : nullptr,
                                          destRect != nullptr ? &destination : nullptr,
                                          reinterpret_cast<HWND>(destWindowOverride),
                                          static_cast<const RGNDATA*>(dirtyRegion));
  if (others_) others_->Present();
  if (status == D3DERR_DEVICELOST) {
    ResetIfLost();
  }
  // A failing Present (a lost device) is paced too: the frames go on.
  pacer_.AfterPresent();
  ThrowFirstFailure(drawn, status);
}

}  // namespace vintrel::windows_backend
