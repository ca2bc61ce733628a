#pragma once
// The roots of the DirectX 8 objects on Windows: Direct3D 8, DirectInput 8
// and the texture loader that stands in for D3DX 8.

#include <memory>

#include "platform/directx.h"

namespace vintrel::windows_backend {

std::shared_ptr<DirectX8> MakeDirectX8();
std::shared_ptr<D3DX8> MakeD3DX8();

}  // namespace vintrel::windows_backend
