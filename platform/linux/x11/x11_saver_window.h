#pragma once
// The saver window of the X11 path: an X window without frame or name, or
// the host's window of a hosted run.

#include <memory>

#include "platform/linux/display/saver_window.h"
#include "platform/linux/x11/saver_x_window.h"

namespace vintrel::linux_backend {

class X11SaverWindow final : public SaverWindow {
 public:
  X11SaverWindow(std::shared_ptr<SaverXWindow> window, NativeFormEvents events)
      : window_(std::move(window)), events_(std::move(events)) {}

  // The X window's id: never 0.
  [[nodiscard]] WindowHandle Handle() const override { return static_cast<WindowHandle>(window_->Id()); }
  void Show() override { window_->Show(); }
  void RequestClose() const override { events_.CloseRequest(); }
  [[nodiscard]] bool IsShown() const override { return window_->IsShown(); }
  // Scaled by the X server, or by the processor where it can't
  // (x11_frame_presenter.h), each monitor the window covers showing the
  // whole frame.
  [[nodiscard]] std::unique_ptr<software_device::FramePresenter> MakePresenter() override;
  // Full screen, unless it is a host's window, which keeps the size and
  // place the host gives it.
  void TakeScreen() override { window_->GoFullScreen(); }

  [[nodiscard]] const std::shared_ptr<SaverXWindow>& XWindow() const noexcept { return window_; }

 private:
  std::shared_ptr<SaverXWindow> window_;
  NativeFormEvents events_;
};

}  // namespace vintrel::linux_backend
