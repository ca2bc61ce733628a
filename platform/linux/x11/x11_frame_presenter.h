#pragma once
// Shows the composed 640 x 480 frames in the saver's X window, each monitor
// it covers showing the whole frame at its fit, black bars, nearest-pixel
// scaling, 60 frames a second.
//
// Who scales is chosen once, as the presenter is made: the X server, where
// it has RENDER with a picture format for the window (server_scaled_presenter.h):
// the client then holds nothing of the screen's size, and a server on
// graphics hardware scales on it. Elsewhere the processor scales into an
// image of the window's pixels (x11_window_presenter.h).

#include <memory>
#include <span>
#include <vector>

#include "platform/linux/x11/saver_x_window.h"
#include "platform/linux/x11/server_scaled_presenter.h"
#include "platform/linux/x11/x11_window_presenter.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class X11FramePresenter final : public software_device::FramePresenter {
 public:
  enum class Path { ServerScales, ProcessorScales };

  // Throws vintrel::Error (D3DERR_NOTAVAILABLE) when the window cannot be
  // drawn into.
  explicit X11FramePresenter(std::shared_ptr<SaverXWindow> window);

  // A frame that cannot be shown throws D3DERR_DEVICELOST: the display has
  // gone away for now, and the next frame tries again.
  void PresentFrame(const software_device::Frame& frame) override;
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  void SetCursorVisible(bool visible) override { window_->SetCursorVisible(visible); }

  [[nodiscard]] Path UsedPath() const noexcept {
    return server_ ? Path::ServerScales : Path::ProcessorScales;
  }

 private:
  // The window's monitors changed: from this frame on, the frame goes to the new ones.
  void FollowOutputs();
  // Runs a present; when memory for the window's pixels can't be had, the
  // window is told the run can't go on.
  template <typename Present>
  void EndingTheRunWithoutMemory(Present&& present);

  std::shared_ptr<SaverXWindow> window_;
  std::vector<ScreenRect> outputs_;
  std::unique_ptr<ServerScaledPresenter> server_;  // or
  std::unique_ptr<X11WindowPresenter> processor_;
};

}  // namespace vintrel::linux_backend
