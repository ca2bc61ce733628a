#include "platform/windows/direct3d8.h"

#include "platform/windows/d3d8_device.h"
#include "platform/windows/status.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_backend {
namespace {

::D3DPRESENT_PARAMETERS NativeParameters(const vintrel::D3DPRESENT_PARAMETERS& p) {
  ::D3DPRESENT_PARAMETERS native{};
  native.BackBufferWidth = static_cast<UINT>(p.BackBufferWidth);
  native.BackBufferHeight = static_cast<UINT>(p.BackBufferHeight);
  native.BackBufferFormat = static_cast<D3DFORMAT>(p.BackBufferFormat);
  native.BackBufferCount = static_cast<UINT>(p.BackBufferCount);
  native.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(p.MultiSampleType);
  native.SwapEffect = static_cast<D3DSWAPEFFECT>(p.SwapEffect);
  native.hDeviceWindow = reinterpret_cast<HWND>(p.hDeviceWindow);
  native.Windowed = p.Windowed;
  native.EnableAutoDepthStencil = p.EnableAutoDepthStencil;
  native.AutoDepthStencilFormat = static_cast<D3DFORMAT>(p.AutoDepthStencilFormat);
  native.Flags = static_cast<DWORD>(p.Flags);
  native.FullScreen_RefreshRateInHz = static_cast<UINT>(p.FullScreen_RefreshRateInHz);
  native.FullScreen_PresentationInterval = static_cast<UINT>(p.FullScreen_PresentationInterval);
  return native;
}

// Direct3D may fill in what was left to it (a back-buffer count of 0, ...).
void CopyBack(const ::D3DPRESENT_PARAMETERS& native, vintrel::D3DPRESENT_PARAMETERS& p) {
  p.BackBufferWidth = static_cast<std::int32_t>(native.BackBufferWidth);
  p.BackBufferHeight = static_cast<std::int32_t>(native.BackBufferHeight);
  p.BackBufferFormat = static_cast<std::int32_t>(native.BackBufferFormat);
  p.BackBufferCount = static_cast<std::int32_t>(native.BackBufferCount);
}

}  // namespace

WindowsDirect3D8::WindowsDirect3D8() : direct3d_(Direct3DCreate8(D3D_SDK_VERSION)) {
  if (!direct3d_) {
    ThrowStatus(D3DERR_NOTAVAILABLE, "Direct3D 8 is not available on this system");
  }
}

WindowsDirect3D8::~WindowsDirect3D8() = default;

std::shared_ptr<Direct3DDevice8> WindowsDirect3D8::CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                                WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                                vintrel::D3DPRESENT_PARAMETERS& presentationParameters) {
  ::D3DPRESENT_PARAMETERS native = NativeParameters(presentationParameters);
  ComPtr<IDirect3DDevice8> device;
  ThrowIfFailed(direct3d_->CreateDevice(static_cast<UINT>(adapter), static_cast<D3DDEVTYPE>(deviceType),
                                        reinterpret_cast<HWND>(focusWindow), static_cast<DWORD>(behaviorFlags),
                                        &native, device.Receive()));
  CopyBack(native, presentationParameters);
  return std::make_shared<WindowsDevice>(std::move(device));
}

}  // namespace vintrel::windows_backend
