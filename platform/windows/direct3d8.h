#pragma once
// Direct3D 8's root object behind the program's interface.

#include <memory>

#include "platform/directx.h"
#include "platform/windows/com_ptr.h"

struct IDirect3D8;

namespace vintrel::windows_backend {

class WindowsDirect3D8 final : public Direct3D8 {
 public:
  // Throws vintrel::Error when Direct3D 8 is not available.
  WindowsDirect3D8();
  ~WindowsDirect3D8() override;

  std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                D3DPRESENT_PARAMETERS& presentationParameters) override;

 private:
  ComPtr<IDirect3D8> direct3d_;
};

}  // namespace vintrel::windows_backend
