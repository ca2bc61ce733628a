#include "platform/linux/wayland/wayland_presenter.h"

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_seat.h"
#include "platform/linux/wayland/saver_surfaces.h"

namespace vintrel::linux_backend {

namespace {

constexpr int kFramesPerSecond = 60;

}  // namespace

// Wayland tells no refresh rate a client could pace by before it shows
// frames: the pacer's own 60 a second, frame callbacks on top.
WaylandPresenter::WaylandPresenter(std::shared_ptr<wayland::SaverSurfaces> surfaces)
    : surfaces_(std::move(surfaces)),
      pacer_(FramePacer::Rule{0, kFramesPerSecond, FramePacer::Schedule::Ahead}, FramePacer::StandardTiming()) {}

void WaylandPresenter::PresentFrame(const software_device::Frame& frame) { Present(frame, nullptr); }

void WaylandPresenter::PresentChanges(const software_device::Frame& frame,
                                      std::span<const software_device::FrameRect> changed) {
  Present(frame, &changed);
}

void WaylandPresenter::Present(const software_device::Frame& frame,
                               std::span<const software_device::FrameRect> const* changed) {
  pacer_.BeforePresent();
  wayland::Display& display = surfaces_->Connection();
  // Releases, frame callbacks and configures that came meanwhile.
  if (!display.Dispatch()) {
    throw Error(D3DERR_DEVICELOST, "The Wayland compositor went away");
  }
  surfaces_->Present(frame, changed);
  if (!display.Dispatch()) {
    throw Error(D3DERR_DEVICELOST, "The Wayland compositor went away");
  }
  pacer_.AfterPresent();
}

void WaylandPresenter::SetCursorVisible(bool visible) { surfaces_->Connection().TheSeat().SetCursorVisible(visible); }

}  // namespace vintrel::linux_backend
