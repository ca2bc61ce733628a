#pragma once
// Direct3D 8's root object behind the program's interface. A full-screen
// device on adapter 0, the saver's, comes with the other monitors'
// (other_monitors.h); every device made notes the change of the display's
// mode it may have made.

#include <memory>

#include "platform/directx.h"
#include "platform/windows/com_ptr.h"
#include "platform/windows/display_changes.h"

struct IDirect3D8;

namespace vintrel::windows_backend {

class WindowsDirect3D8 final : public Direct3D8 {
 public:
  // Throws vintrel::Error when Direct3D 8 is not available.
  explicit WindowsDirect3D8(std::shared_ptr<DisplayChanges> displayChanges);
  ~WindowsDirect3D8() override;

  std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                D3DPRESENT_PARAMETERS& presentationParameters) override;

 private:
  ComPtr<IDirect3D8> direct3d_;
  std::shared_ptr<DisplayChanges> displayChanges_;
};

}  // namespace vintrel::windows_backend
