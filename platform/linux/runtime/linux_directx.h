#pragma once
// DirectX 8 on the Linux backend: Direct3D devices that compose frames in
// memory and show them full screen in the saver window, and DirectInput
// over the display's keyboard and pointer.

#include <functional>
#include <memory>

#include "platform/directx.h"
#include "platform/linux/input/input_source.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/display/saver_window.h"

namespace vintrel::linux_backend {

// Finds the saver window behind a window handle; null for none.
using WindowLookup = std::function<SaverWindow*(WindowHandle)>;

class LinuxDirectX8 final : public DirectX8 {
 public:
  LinuxDirectX8(WindowLookup windows, InputSourceFactory openInput);

  std::shared_ptr<Direct3D8> Direct3DCreate() override;
  std::shared_ptr<DirectInput8> DirectInputCreate() override;

 private:
  WindowLookup windows_;
  InputSourceFactory openInput_;
};

class LinuxDirect3D8 final : public Direct3D8 {
 public:
  explicit LinuxDirect3D8(WindowLookup windows);

  // Puts the focus window full screen on the desktop's own mode (no mode
  // switch: the frame is scaled) and returns a composing device.
  std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                D3DPRESENT_PARAMETERS& presentationParameters) override;

 private:
  WindowLookup windows_;
};

}  // namespace vintrel::linux_backend
