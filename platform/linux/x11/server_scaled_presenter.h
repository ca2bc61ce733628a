#pragma once
// Shows the composed 640 x 480 frames in an X window with the X server doing
// the scaling: the frame goes to a pixmap of the server's at its own size
// (only the tiles that changed, through MIT-SHM where the server shares
// memory), and RENDER's nearest filter scales each changed part of it onto
// every output rectangle of the window, at its fit, aspect kept; the server
// fills the black bands. The client holds no image larger than the frame,
// whatever the screen's size, and a server on graphics hardware scales for
// next to nothing. Paced to 60 frames a second.
//
// As the window presenter (x11_window_presenter.h), it only draws into the
// window (the program's own or a host's) and follows its size.

#include <memory>
#include <span>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/linux/scaling/screen_rect.h"
#include "platform/linux/x11/x11_window_presenter.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class ServerScaledPresenter final : public software_device::FramePresenter {
 public:
  // The pixels the frame goes to the server in. Its own R5G6B5 costs the
  // client nothing and a server on graphics hardware nothing either, but a
  // software server (pixman) has no fast way to scale them into the
  // window's: there the window's own pixels go, which the client makes.
  // Chosen: the frame's own where the server renders on graphics hardware
  // (it offers DRI3 or DRI2) and has their format, else the window's.
  enum class Upload { Chosen, FramePixels, WindowPixels };

  // Null where the server can't scale the frame for this window (no RENDER
  // 0.6, or none of its picture formats is the window's); throws
  // vintrel::Error (D3DERR_NOTAVAILABLE) where the display or the window
  // can't be drawn into at all, as the window presenter does.
  static std::unique_ptr<ServerScaledPresenter> IfTheServerScales(XWindowId window,
                                                                  std::vector<ScreenRect> outputs = {},
                                                                  Upload upload = Upload::Chosen);
  ~ServerScaledPresenter() override;
  ServerScaledPresenter(const ServerScaledPresenter&) = delete;
  ServerScaledPresenter& operator=(const ServerScaledPresenter&) = delete;

  // A frame that cannot be shown throws D3DERR_DEVICELOST: the next frame
  // tries again. Returns once the server has taken the frame's pixels.
  void PresentFrame(const software_device::Frame& frame) override;
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  // The pointer is the window's owner's to show or hide.
  void SetCursorVisible(bool) override {}
  // The window's rectangles that each show the whole frame from the next
  // frame on; none: the whole window.
  void SetOutputs(std::vector<ScreenRect> outputs);

  [[nodiscard]] bool SharesMemory() const noexcept;
  // Whether the frame goes as its own pixels (else as the window's).
  [[nodiscard]] bool UploadsFramePixels() const noexcept;

 private:
  struct Connection;
  explicit ServerScaledPresenter(std::unique_ptr<Connection> connection);
  void Present(const software_device::Frame& frame,
               const std::span<const software_device::FrameRect>* changed);

  std::unique_ptr<Connection> x_;
  FramePacer pacer_;
};

}  // namespace vintrel::linux_backend
