#pragma once
// Shows the composed 640 x 480 frames in an X window's own pixels, through a
// connection of its own: each output rectangle of the window shows the whole
// frame scaled to fit, aspect kept, black bars, nearest-pixel scaling, paced
// to 60 frames a second. No OpenGL is loaded: the processor scales the frame
// into an image the X server shares (MIT-SHM; a plain image where the server
// is remote), only what changed is redrawn, and one clipped put a frame sends
// it.
//
// The window may be the program's own or one another program made (a host
// that gives the saver a window to draw in): the presenter only draws into
// it, follows its size and, if asked, hides the pointer over it.

#include <memory>
#include <span>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/linux/scaling/screen_rect.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

// An X window id (Xlib's Window), without Xlib's header.
using XWindowId = unsigned long;

class X11WindowPresenter final : public software_device::FramePresenter {
 public:
  // `outputs`: rectangles of the window that each show the whole frame (one
  // a monitor, say); none: the whole window, whatever size it takes. Throws
  // vintrel::Error (D3DERR_NOTAVAILABLE) when the display or the window
  // can't be drawn into.
  explicit X11WindowPresenter(XWindowId window, std::vector<ScreenRect> outputs = {});
  ~X11WindowPresenter() override;
  X11WindowPresenter(const X11WindowPresenter&) = delete;
  X11WindowPresenter& operator=(const X11WindowPresenter&) = delete;

  // A frame that cannot be shown throws D3DERR_DEVICELOST: the next frame
  // tries again. Returns once the server has put the frame on the window.
  void PresentFrame(const software_device::Frame& frame) override;
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  void SetCursorVisible(bool visible) override;
  // The window's rectangles that each show the whole frame from the next
  // frame on (the monitors changed); none: the whole window.
  void SetOutputs(std::vector<ScreenRect> outputs);

  // Whether the image is shared with the server (no copy through the socket).
  [[nodiscard]] bool SharesMemory() const noexcept;

 private:
  struct Connection;
  // `changed` null: the whole frame.
  void Present(const software_device::Frame& frame, const std::span<const software_device::FrameRect>* changed);

  std::unique_ptr<Connection> x_;
  FramePacer pacer_;
};

}  // namespace vintrel::linux_backend
