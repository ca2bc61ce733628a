#pragma once
// The full-screen Direct3D 8 device behind the program's device interface.
//
// Draws of the same vertex format, texture and states inside one scene are
// merged into one triangle list and drawn when something changes, the scene
// ends or the frame is presented. A failure of a merged draw is raised by the
// call that drew it (SetTexture, SetRenderState, EndScene, ...), after that
// call has done its own work. Draws Direct3D could refuse are never merged:
// they go to it at once and fail where they are made.

#include <map>
#include <memory>

#include "platform/directx.h"
#include "platform/frame_pacer.h"
#include "platform/windows/com_ptr.h"
#include "platform/windows/display_changes.h"
#include "platform/windows/other_monitors.h"
#include "platform/windows/triangle_batch.h"

struct IDirect3DDevice8;

namespace vintrel::windows_backend {

class WindowsDevice final : public Direct3DDevice8 {
 public:
  // `parameters`: what the device was created with (and Direct3D filled in).
  // `others`: the other monitors' devices, or nothing. A reset, which sets
  // the display's mode again, is noted in `displayChanges`.
  WindowsDevice(ComPtr<IDirect3DDevice8> device, const D3DPRESENT_PARAMETERS& parameters,
                std::unique_ptr<OtherMonitors> others, std::shared_ptr<DisplayChanges> displayChanges);
  ~WindowsDevice() override;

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

  [[nodiscard]] IDirect3DDevice8* Native() const { return device_.Get(); }
  // The other monitors' devices; nullptr where there are none.
  [[nodiscard]] OtherMonitors* Others() const { return others_.get(); }

  // Off: every draw goes to Direct3D as it comes (to compare pictures).
  void SetDrawMerging(bool enabled);
  // Draw calls that reached Direct3D so far.
  [[nodiscard]] std::uint64_t NativeDrawCalls() const { return nativeDrawCalls_; }

 private:
  // Draws the gathered triangles; returns the status of that draw.
  std::int32_t DrawBatch();
  bool Mergeable(std::int32_t primitiveType, std::int32_t primitiveCount, const void* data,
                 std::int32_t stride) const;
  // States of our own, set on a new or reset device.
  void SetOwnStates();
  // A lost device that can be reset is reset, with its states set again.
  void ResetIfLost();

  ComPtr<IDirect3DDevice8> device_;
  D3DPRESENT_PARAMETERS parameters_;
  std::unique_ptr<OtherMonitors> others_;
  std::shared_ptr<DisplayChanges> displayChanges_;
  TriangleBatch batch_;
  FramePacer pacer_;
  bool merging_ = true;
  bool inScene_ = false;
  std::int32_t vertexShader_ = 0;
  // What was set on the device, to set again after a reset.
  std::map<std::int32_t, std::int32_t> renderStates_;
  std::map<std::int32_t, std::shared_ptr<Direct3DBaseTexture8>> textures_;
  std::shared_ptr<Direct3DBaseTexture8> stageZeroTexture_;
  bool stageZeroKnown_ = false;
  std::uint64_t nativeDrawCalls_ = 0;
};

}  // namespace vintrel::windows_backend
