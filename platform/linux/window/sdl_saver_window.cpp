#include "platform/linux/window/sdl_saver_window.h"

namespace vintrel::linux_backend {

void SdlSaverWindow::Show() {
  if (window_->IsForeign()) {
    return;  // the host shows its window when it means to
  }
  SDL_ShowWindow(window_->Get());
  SDL_RaiseWindow(window_->Get());
}

}  // namespace vintrel::linux_backend
