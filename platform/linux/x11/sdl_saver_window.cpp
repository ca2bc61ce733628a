/*
 * Leaves a host's window as the host has it, and shows, raises and makes full screen only the
 * saver's own; either kind gets a presenter, handed the window and its outputs.
 */
#include "platform/linux/x11/sdl_saver_window.h"

#include "platform/linux/x11/sdl_frame_presenter.h"

namespace vintrel::linux_backend {

void SdlSaverWindow::Show() {
  if (window_->IsForeign()) {
    return;  // the host shows its window when it means to
  }
  SDL_ShowWindow(window_->Get());
  SDL_RaiseWindow(window_->Get());
}

std::unique_ptr<software_device::FramePresenter> SdlSaverWindow::MakePresenter() {
  return std::make_unique<SdlFramePresenter>(window_, window_->Outputs());
}

void SdlSaverWindow::TakeScreen() {
  if (!window_->IsForeign()) {
    window_->GoFullScreen();
  }
}

}  // namespace vintrel::linux_backend
