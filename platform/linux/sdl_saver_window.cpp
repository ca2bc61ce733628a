/*
 * Shows and raises the saver's SDL window, and answers any read or write of a control's text with
 * an error.
 */
#include "platform/linux/sdl_saver_window.h"

#include <string>

#include "platform/error.h"

namespace vintrel::linux_backend {

void SdlSaverWindow::Show() {
  // CreateSaverWindow makes its window hidden, so it has to be shown before raising matters.
  SDL_ShowWindow(window_->Get());
  SDL_RaiseWindow(window_->Get());
}

std::string SdlSaverWindow::ControlText(std::string_view control) const {
  throw Error(kErrControlNotFound, "Control '" + std::string(control) + "' not found");
}

void SdlSaverWindow::SetControlText(std::string_view control, std::string_view text) {
  static_cast<void>(text);
  throw Error(kErrControlNotFound, "Control '" + std::string(control) + "' not found");
}

}  // namespace vintrel::linux_backend
