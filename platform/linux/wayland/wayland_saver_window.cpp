#include "platform/linux/wayland/wayland_saver_window.h"

#include "platform/linux/wayland/wayland_presenter.h"

namespace vintrel::linux_backend {

std::unique_ptr<software_device::FramePresenter> WaylandSaverWindow::MakePresenter() {
  // As on X11, pixels that can't be had fail the device, before any frame.
  surfaces_->ReserveBuffers();
  return std::make_unique<WaylandPresenter>(surfaces_);
}

}  // namespace vintrel::linux_backend
