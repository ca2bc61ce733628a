/*
 * Translates present parameters field by field into the structure Direct3D 8 reads, and carries
 * the back buffer's size, format and count the other way. The remaining fields are not copied
 * back, so the program's own values for them stand.
 */
#include "platform/windows/present_parameters.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_backend {

void ToNative(const vintrel::D3DPRESENT_PARAMETERS& p, ::D3DPRESENT_PARAMETERS& native) {
  // Cleared first, so a structure used for an earlier call carries nothing over into this one.
  native = ::D3DPRESENT_PARAMETERS{};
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
}

void CopyBack(const ::D3DPRESENT_PARAMETERS& native, vintrel::D3DPRESENT_PARAMETERS& p) {
  p.BackBufferWidth = static_cast<std::int32_t>(native.BackBufferWidth);
  p.BackBufferHeight = static_cast<std::int32_t>(native.BackBufferHeight);
  p.BackBufferFormat = static_cast<std::int32_t>(native.BackBufferFormat);
  // A count of 0 that Direct3D raised to 1 reaches the program as 1 through this line.
  p.BackBufferCount = static_cast<std::int32_t>(native.BackBufferCount);
}

}  // namespace vintrel::windows_backend
