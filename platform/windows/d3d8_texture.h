#pragma once
// A Direct3D 8 texture behind the program's texture interface: the saver's
// device's, and a copy for each other monitor's device (other_monitors.h).

#include <cstddef>
#include <vector>

#include "platform/directx.h"
#include "platform/windows/com_ptr.h"

struct IDirect3DTexture8;

namespace vintrel::windows_backend {

class WindowsTexture final : public Direct3DTexture8 {
 public:
  // `onOtherMonitors`: one a monitor, empty where it has none.
  explicit WindowsTexture(ComPtr<IDirect3DTexture8> texture,
                          std::vector<ComPtr<IDirect3DTexture8>> onOtherMonitors = {})
      : texture_(std::move(texture)), onOtherMonitors_(std::move(onOtherMonitors)) {}
  [[nodiscard]] IDirect3DTexture8* Native() const { return texture_.Get(); }
  [[nodiscard]] IDirect3DTexture8* OnOtherMonitor(std::size_t index) const {
    return index < onOtherMonitors_.size() ? onOtherMonitors_[index].Get() : nullptr;
  }

 private:
  ComPtr<IDirect3DTexture8> texture_;
  std::vector<ComPtr<IDirect3DTexture8>> onOtherMonitors_;
};

}  // namespace vintrel::windows_backend
