#pragma once
// Shows the composed 640 x 480 frames on the saver's Wayland surfaces: in
// wl_shm buffers, scaled by the processor as on X11 (nearest pixel, aspect
// kept, black bars), each output at its own fit, only what changed redrawn
// and damaged. Frames go out no faster than 60 a second (the frame pacer);
// a surface whose compositor has not yet asked for its next frame (frame
// callbacks) is passed over and catches up later. No EGL, no thread.

#include <memory>
#include <span>

#include "platform/frame_pacer.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

namespace wayland {
class SaverSurfaces;
}

class WaylandPresenter final : public software_device::FramePresenter {
 public:
  explicit WaylandPresenter(std::shared_ptr<wayland::SaverSurfaces> surfaces);

  // A compositor that went away throws D3DERR_DEVICELOST.
  void PresentFrame(const software_device::Frame& frame) override;
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  void SetCursorVisible(bool visible) override;

 private:
  void Present(const software_device::Frame& frame, std::span<const software_device::FrameRect> const* changed);

  // The outputs' refresh, told later than the presenter is made and changing
  // with them: the pacer follows it.
  void FollowTheRefresh();

  std::shared_ptr<wayland::SaverSurfaces> surfaces_;
  int refreshHz_ = 0;
  FramePacer pacer_;
};

}  // namespace vintrel::linux_backend
