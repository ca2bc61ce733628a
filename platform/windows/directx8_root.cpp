/*
 * Ties the program's DirectX interfaces to their Windows classes. MakeDirectX8 opens neither
 * Direct3D nor DirectInput; each later create call makes a new root object.
 */
#include "platform/windows/directx8_root.h"

#include "platform/windows/direct3d8.h"
#include "platform/windows/direct_input8.h"
#include "platform/windows/texture_loader.h"

namespace vintrel::windows_backend {
namespace {

class WindowsDirectX8 final : public DirectX8 {
 public:
  // Where Direct3D 8 is missing, the error surfaces here.
  std::shared_ptr<Direct3D8> Direct3DCreate() override { return std::make_shared<WindowsDirect3D8>(); }
  std::shared_ptr<DirectInput8> DirectInputCreate() override { return std::make_shared<WindowsDirectInput8>(); }
};

}  // namespace

std::shared_ptr<DirectX8> MakeDirectX8() { return std::make_shared<WindowsDirectX8>(); }

std::shared_ptr<D3DX8> MakeD3DX8() { return std::make_shared<WindowsTextureLoader>(); }

}  // namespace vintrel::windows_backend
