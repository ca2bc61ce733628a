#pragma once
// A Direct3D 8 texture behind the program's texture interface.

#include "platform/directx.h"
#include "platform/windows/com_ptr.h"

struct IDirect3DTexture8;

namespace vintrel::windows_backend {

class WindowsTexture final : public Direct3DTexture8 {
 public:
  explicit WindowsTexture(ComPtr<IDirect3DTexture8> texture) : texture_(std::move(texture)) {}
  [[nodiscard]] IDirect3DTexture8* Native() const { return texture_.Get(); }

 private:
  ComPtr<IDirect3DTexture8> texture_;
};

}  // namespace vintrel::windows_backend
