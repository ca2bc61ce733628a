#pragma once
// The monitors besides the one the saver's device takes (adapter 0, full
// screen in the saver's mode). Each is covered by a window of its own and,
// where one can be made, drawn by a windowed Direct3D device on its own
// adapter, in the desktop's mode it has: the same frame as the saver's
// device, call by call, at the monitor's fit (monitor_fit.h) with black
// bands, presented with it.
//
// The saver's device forwards each of its calls here once it has made it
// itself. Nothing here fails a call of the program: a monitor whose device
// can't be made, whose device fails, or that lacks a texture of the frame
// shows black for the rest of the run. A change of the display
// (display_changes.h) puts each window on its monitor's new place and size.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/directx.h"
#include "platform/windows/display_changes.h"

struct HWND__;
struct IDirect3D8;
struct IDirect3DDevice8;

namespace vintrel::windows_backend {

class OtherMonitors {
 public:
  // Every adapter of `direct3d` but 0. `frame`: what the saver's device was
  // created with (the frame's size; a lockable back buffer is asked for
  // alike). The windows belong to `owner`, the saver's window.
  OtherMonitors(IDirect3D8* direct3d, HWND__* owner, const D3DPRESENT_PARAMETERS& frame,
                std::shared_ptr<const DisplayChanges> displayChanges);
  ~OtherMonitors();
  OtherMonitors(const OtherMonitors&) = delete;
  OtherMonitors& operator=(const OtherMonitors&) = delete;

  [[nodiscard]] std::size_t Count() const { return monitors_.size(); }
  // The device drawing monitor `index`; nullptr where it shows black.
  [[nodiscard]] IDirect3DDevice8* Device(std::size_t index) const;
  // Monitor `index` shows black from now on.
  void Blacken(std::size_t index);

  void SetVertexShader(std::int32_t handle);
  void SetRenderState(std::int32_t state, std::int32_t value);
  void SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture);
  void Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color, float z,
             std::int32_t stencil);
  void BeginScene();
  void EndScene();
  void DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertices,
                       std::int32_t stride);
  void Present();

 private:
  struct Monitor;

  void FollowTheDisplay();
  // States and textures set again on monitor `index`'s new or reset device.
  void Restore(std::size_t index);
  void SetTextureOn(std::size_t index, std::int32_t stage, const Direct3DBaseTexture8* texture);
  void BeginFrame(Monitor& monitor);

  std::vector<std::unique_ptr<Monitor>> monitors_;
  IDirect3D8* direct3d_;  // one reference of ours
  std::shared_ptr<const DisplayChanges> displayChanges_;
  std::uint64_t displayChangesSeen_ = 0;
  std::int32_t frameWidth_;
  std::int32_t frameHeight_;
  // What the frame's calls set, to set again on a device that was reset.
  std::int32_t vertexShader_ = 0;
  std::map<std::int32_t, std::int32_t> renderStates_;
  std::map<std::int32_t, std::shared_ptr<Direct3DBaseTexture8>> textures_;
};

}  // namespace vintrel::windows_backend
