#pragma once
// The saver window of the X11 path: an SDL window without frame or title.

#include <memory>

#include "platform/linux/x11/sdl_window.h"
#include "platform/linux/display/saver_window.h"

namespace vintrel::linux_backend {

class SdlSaverWindow final : public SaverWindow {
 public:
  SdlSaverWindow(std::shared_ptr<SdlWindow> window, NativeFormEvents events)
      : window_(std::move(window)), events_(std::move(events)) {}

  // The SDL window id: never 0.
  [[nodiscard]] WindowHandle Handle() const override { return static_cast<WindowHandle>(window_->Id()); }
  void Show() override;
  void RequestClose() const override { events_.CloseRequest(); }
  [[nodiscard]] bool IsShown() const override { return window_->IsShown(); }
  // Into the window's pixels or through SDL's renderer (sdl_frame_presenter.h),
  // each monitor the window covers showing the whole frame.
  [[nodiscard]] std::unique_ptr<software_device::FramePresenter> MakePresenter() override;
  // Full screen, unless it is a host's window, which keeps the size and
  // place the host gives it.
  void TakeScreen() override;

  [[nodiscard]] const std::shared_ptr<SdlWindow>& Window() const noexcept { return window_; }

 private:
  std::shared_ptr<SdlWindow> window_;
  NativeFormEvents events_;
};

}  // namespace vintrel::linux_backend
