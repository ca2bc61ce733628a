/*
 * Creates the Direct3D 8 root and makes devices from it. A request goes to Direct3D as native
 * presentation parameters, and the attempt is noted as a display change before its result is
 * checked. On success the parameters are copied back to the caller and the native device is
 * wrapped with the shared change counter.
 */
#include "platform/windows/direct3d8.h"

#include "platform/windows/d3d8_device.h"
#include "platform/windows/present_parameters.h"
#include "platform/windows/status.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_backend {

WindowsDirect3D8::WindowsDirect3D8(std::shared_ptr<DisplayChanges> displayChanges)
    : direct3d_(Direct3DCreate8(D3D_SDK_VERSION)), displayChanges_(std::move(displayChanges)) {
  // Direct3DCreate8 reports failure as a null pointer with no HRESULT, so a status is supplied
  // here.
  if (!direct3d_) {
    ThrowStatus(D3DERR_NOTAVAILABLE, "Direct3D 8 is not available on this system");
  }
}

WindowsDirect3D8::~WindowsDirect3D8() = default;

std::shared_ptr<Direct3DDevice8> WindowsDirect3D8::CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                                WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                                vintrel::D3DPRESENT_PARAMETERS& presentationParameters) {
  ::D3DPRESENT_PARAMETERS native{};
  ToNative(presentationParameters, native);
  ComPtr<IDirect3DDevice8> device;
  const HRESULT created =
      direct3d_->CreateDevice(static_cast<UINT>(adapter), static_cast<D3DDEVTYPE>(deviceType),
                              reinterpret_cast<HWND>(focusWindow), static_cast<DWORD>(behaviorFlags), &native,
                              device.Receive());
  // Failed or not, the mode may have been switched (and back).
  displayChanges_->Note();
  ThrowIfFailed(created);
  // Direct3D may fill in fields, such as a windowed back buffer's size given as 0. Copied before
  // OtherMonitors is made, which takes the caller's structure.
  CopyBack(native, presentationParameters);
  std::unique_ptr<OtherMonitors> others;
  // For a windowed device, or one on another adapter, `others` stays null.
  if (adapter == 0 && native.Windowed == FALSE) {
    // Made now that adapter 0 has its mode: the others have moved to their
    // places beside it.
    others = std::make_unique<OtherMonitors>(direct3d_.Get(), reinterpret_cast<HWND>(focusWindow),
                                             presentationParameters, displayChanges_);
  }
  return std::make_shared<WindowsDevice>(std::move(device), presentationParameters, std::move(others),
                                         displayChanges_);
}

}  // namespace vintrel::windows_backend
