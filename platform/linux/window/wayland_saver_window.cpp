/*
 * Builds the presenter on the same surface set that Show() puts up, so both work on one state.
 */
#include "platform/linux/window/wayland_saver_window.h"

#include "platform/linux/present/wayland_presenter.h"

namespace vintrel::linux_backend {

std::unique_ptr<software_device::FramePresenter> WaylandSaverWindow::MakePresenter() {
  return std::make_unique<WaylandPresenter>(surfaces_);
}

}  // namespace vintrel::linux_backend
