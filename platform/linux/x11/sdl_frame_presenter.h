#pragma once
// Shows the composed 640 x 480 frames in the saver's SDL window: scaled to
// fit with the aspect kept, black bars, nearest-pixel scaling, 60 frames a
// second whatever the display's refresh.
//
// How is chosen without loading OpenGL: only an X server that renders
// directly on graphics hardware (it offers DRI3 or DRI2) gets SDL's renderer,
// which scales on the hardware with vsync; it is kept only if OpenGL then
// says it draws on the hardware. Everywhere else (no GPU, a virtual or remote
// display) the frame goes straight into the window's pixels
// (X11WindowPresenter), as a rasteriser on the processor behind OpenGL would
// only add copies, memory and threads.

#include <memory>
#include <span>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/linux/x11/sdl_window.h"
#include "platform/linux/x11/x11_window_presenter.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class SdlFramePresenter final : public software_device::FramePresenter {
 public:
  enum class Path { GraphicsHardware, WindowPixels };

  // `outputs`: rectangles of the window that each show the whole frame (the
  // monitors it covers); none: the whole window. A host's window is drawn
  // into its pixels. Throws vintrel::Error (D3DERR_NOTAVAILABLE) when the
  // window cannot be drawn into.
  explicit SdlFramePresenter(std::shared_ptr<SdlWindow> window, std::vector<ScreenRect> outputs = {});
  ~SdlFramePresenter() override;
  SdlFramePresenter(const SdlFramePresenter&) = delete;
  SdlFramePresenter& operator=(const SdlFramePresenter&) = delete;

  // A frame that cannot be shown throws D3DERR_DEVICELOST: the display has
  // gone away for now, and the next frame tries again.
  void PresentFrame(const software_device::Frame& frame) override;
  // Into the window's pixels, only what shows the changed rectangles is
  // redrawn and sent to the display.
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  void SetCursorVisible(bool visible) override;

  [[nodiscard]] Path UsedPath() const noexcept { return renderer_ != nullptr ? Path::GraphicsHardware : Path::WindowPixels; }

 private:
  // Whether the hardware path is up; false leaves nothing of it behind but
  // what OpenGL loaded.
  bool StartRenderer();
  // The window's monitors changed: from this frame on, the frame goes to the new ones.
  void FollowOutputs();
  // Runs a present into the window's pixels; when memory for them can't be
  // had, the window is told the run can't go on.
  template <typename Present>
  void EndingTheRunWithoutMemory(Present&& present);
  void PresentWithRenderer(const software_device::Frame& frame);

  std::shared_ptr<SdlWindow> window_;
  std::vector<ScreenRect> outputs_;
  SDL_Renderer* renderer_ = nullptr;  // null: the window-pixels path
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<FramePacer> rendererPacer_;
  std::unique_ptr<X11WindowPresenter> windowPixels_;
  int cursorShown_ = -1;  // SDL_ENABLE or SDL_DISABLE as last set; -1 unknown
};

}  // namespace vintrel::linux_backend
