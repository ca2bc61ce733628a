#pragma once
// The saver window on a Wayland desktop: no one window but a surface on
// every output (SaverSurfaces), made when the form is shown.

#include <memory>

#include "platform/linux/display/saver_window.h"
#include "platform/linux/wayland/saver_surfaces.h"

namespace vintrel::linux_backend {

class WaylandSaverWindow final : public SaverWindow {
 public:
  // `handle`: the form's handle, unique in the process and never 0.
  WaylandSaverWindow(std::shared_ptr<wayland::SaverSurfaces> surfaces, WindowHandle handle, NativeFormEvents events)
      : surfaces_(std::move(surfaces)), handle_(handle), events_(std::move(events)) {}

  [[nodiscard]] WindowHandle Handle() const override { return handle_; }
  void Show() override { surfaces_->Show(); }
  void RequestClose() const override { events_.CloseRequest(); }
  [[nodiscard]] bool IsShown() const override { return surfaces_->Shown(); }
  [[nodiscard]] std::unique_ptr<software_device::FramePresenter> MakePresenter() override;
  // The surfaces cover their outputs from the start.
  void TakeScreen() override {}

  [[nodiscard]] const std::shared_ptr<wayland::SaverSurfaces>& Surfaces() const noexcept { return surfaces_; }

 private:
  std::shared_ptr<wayland::SaverSurfaces> surfaces_;
  WindowHandle handle_;
  NativeFormEvents events_;
};

}  // namespace vintrel::linux_backend
