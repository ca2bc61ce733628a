#pragma once
// The saver window as the runtime and the Direct3D device see it, whichever
// display path made it: a native form without frame or title that covers
// the desktop, and makes the presenter its device shows frames with.

#include <memory>

#include "platform/native_form.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class SaverWindow : public NativeForm {
 public:
  // Never asked for: the saver window has no controls.
  [[nodiscard]] std::string ControlText(std::string_view) const override { return {}; }
  void SetControlText(std::string_view, std::string_view) override {}

  // The session, the desktop or a key on a window with no run behind it
  // asks the window to close.
  virtual void RequestClose() const = 0;
  [[nodiscard]] virtual bool IsShown() const = 0;

  // What shows the device's frames in this window. Throws vintrel::Error
  // (D3DERR_NOTAVAILABLE) when the window can't be drawn into.
  [[nodiscard]] virtual std::unique_ptr<software_device::FramePresenter> MakePresenter() = 0;
  // Once the device is made: the window takes the whole desktop.
  virtual void TakeScreen() = 0;
};

}  // namespace vintrel::linux_backend
