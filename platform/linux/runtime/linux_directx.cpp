/*
 * Makes the Direct3D and DirectInput objects and ties them to the saver window and the input
 * source through two callables given at construction. CreateDevice checks the request, finds the
 * window, builds a software device around that window's presenter and only then has the window
 * take the screen.
 */
#include "platform/linux/runtime/linux_directx.h"

#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/linux/input/direct_input.h"
#include "platform/software_device/software_device.h"

namespace vintrel::linux_backend {

LinuxDirectX8::LinuxDirectX8(WindowLookup windows, InputSourceFactory openInput)
    : windows_(std::move(windows)), openInput_(std::move(openInput)) {}

// The new object gets its own copy of the lookup, so it can outlive this one as long as whatever
// the lookup captured still exists.
std::shared_ptr<Direct3D8> LinuxDirectX8::Direct3DCreate() { return std::make_shared<LinuxDirect3D8>(windows_); }

std::shared_ptr<DirectInput8> LinuxDirectX8::DirectInputCreate() {
  // The factory runs on each call, so every DirectInput object gets the result of its own call.
  return std::make_shared<LinuxDirectInput>(openInput_());
}

LinuxDirect3D8::LinuxDirect3D8(WindowLookup windows) : windows_(std::move(windows)) {}

std::shared_ptr<Direct3DDevice8> LinuxDirect3D8::CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                              WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                              D3DPRESENT_PARAMETERS& presentationParameters) {
  static_cast<void>(behaviorFlags);  // vertices are always processed in software here
  if (adapter != D3DADAPTER_DEFAULT) {
    throw Error(D3DERR_INVALIDCALL, "There is no display adapter " + std::to_string(adapter));
  }
  if (deviceType != D3DDEVTYPE_HAL) {
    throw Error(D3DERR_NOTAVAILABLE, "Device type " + std::to_string(deviceType) + " is not available");
  }
  // Looked up for each device, after the adapter and type checks; the pointer is borrowed, not
  // owned.
  SaverWindow* window = windows_(focusWindow);
  if (window == nullptr) {
    throw Error(D3DERR_INVALIDCALL, "No window " + std::to_string(focusWindow) + " to show the display in");
  }
  // The device checks the parameters before the screen changes.
  auto device = std::make_shared<software_device::SoftwareDevice>(
      presentationParameters, window->MakePresenter());
  window->TakeScreen();
  return device;
}

}  // namespace vintrel::linux_backend
