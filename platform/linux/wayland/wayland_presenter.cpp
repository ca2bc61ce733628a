/*
 * Paces each frame, lets the compositor's waiting events in, hands the frame to the shared
 * surfaces and dispatches again. Whole frames and partial changes take this same path, told apart
 * by a null or non-null pointer to the changed rectangles. The pacer's rule follows the fastest
 * output's refresh, looked up anew before each frame. A failed dispatch, before or after the
 * surfaces draw, ends the call with D3DERR_DEVICELOST.
 */
#include "platform/linux/wayland/wayland_presenter.h"

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_seat.h"
#include "platform/linux/wayland/saver_surfaces.h"

namespace vintrel::linux_backend {

namespace {

// One step of the snow a refresh of the fastest output, 60 a second at
// most (0, unknown: 60); frame callbacks on top hold back an output that
// shows fewer.
FramePacer::Rule RuleFor(int refreshHz) {
  return FramePacer::Rule{.refreshHz = refreshHz, .mostPerSecond = kMostFramesPerSecond,
                          .schedule = FramePacer::Schedule::Ahead};
}

}  // namespace

// The parameter is moved from first, so the later initialisers read the member; this relies on
// surfaces_ being declared before refreshHz_, and that before pacer_.
WaylandPresenter::WaylandPresenter(std::shared_ptr<wayland::SaverSurfaces> surfaces)
    : surfaces_(std::move(surfaces)),
      refreshHz_(surfaces_->Connection().FastestRefreshHz()),
      pacer_(RuleFor(refreshHz_), FramePacer::StandardTiming()) {}

void WaylandPresenter::FollowTheRefresh() {
  const int refreshHz = surfaces_->Connection().FastestRefreshHz();
  if (refreshHz != refreshHz_) {
    refreshHz_ = refreshHz;
    // The new pacer keeps nothing of the old one's timing, hence the test for a real change first.
    pacer_ = FramePacer(RuleFor(refreshHz_), FramePacer::StandardTiming());
  }
}

void WaylandPresenter::PresentFrame(const software_device::Frame& frame) { Present(frame, nullptr); }

void WaylandPresenter::PresentChanges(const software_device::Frame& frame,
                                      std::span<const software_device::FrameRect> changed) {
  // Points at this call's own parameter, so it must not be kept past the call.
  Present(frame, &changed);
}

void WaylandPresenter::Present(const software_device::Frame& frame,
                               std::span<const software_device::FrameRect> const* changed) {
  FollowTheRefresh();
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
