/*
 * Makes a new frame presenter on each call, handing it the shared X window.
 */
#include "platform/linux/x11/x11_saver_window.h"

#include "platform/linux/x11/x11_frame_presenter.h"

namespace vintrel::linux_backend {

std::unique_ptr<software_device::FramePresenter> X11SaverWindow::MakePresenter() {
  return std::make_unique<X11FramePresenter>(window_);
}

}  // namespace vintrel::linux_backend
