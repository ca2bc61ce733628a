#include "platform/windows/directx8_root.h"

#include "platform/windows/direct3d8.h"
#include "platform/windows/display_changes.h"
#include "platform/windows/direct_input8.h"
#include "platform/windows/texture_loader.h"

namespace vintrel::windows_backend {
namespace {

// Direct3D and DirectInput share what they know of the display's changes:
// the one switches the mode, the other's pointer settles after it.
class WindowsDirectX8 final : public DirectX8 {
 public:
  std::shared_ptr<Direct3D8> Direct3DCreate() override { return std::make_shared<WindowsDirect3D8>(displayChanges_); }
  std::shared_ptr<DirectInput8> DirectInputCreate() override {
    return std::make_shared<WindowsDirectInput8>(displayChanges_);
  }

 private:
  std::shared_ptr<DisplayChanges> displayChanges_ = std::make_shared<DisplayChanges>();
};

}  // namespace

std::shared_ptr<DirectX8> MakeDirectX8() { return std::make_shared<WindowsDirectX8>(); }

std::shared_ptr<D3DX8> MakeD3DX8() { return std::make_shared<WindowsTextureLoader>(); }

}  // namespace vintrel::windows_backend
