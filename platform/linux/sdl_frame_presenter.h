#pragma once
// Shows the composed 640 x 480 frames in the saver window: scaled to fit
// with the aspect kept, black bars, nearest-pixel scaling, paced to the
// display's refresh. Graphics hardware scales where there is some (with
// vsync); elsewhere the frame is scaled straight into the window's pixels,
// as a software rasteriser behind OpenGL would only add copies.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/frame_pacer.h"
#include "platform/linux/sdl_video.h"
#include "platform/linux/surface_scaler.h"
#include "platform/software_device/frame_presenter.h"

namespace vintrel::linux_backend {

class SdlFramePresenter final : public software_device::FramePresenter {
 public:
  enum class Path { GraphicsHardware, WindowPixels };

  // Throws vintrel::Error (D3DERR_NOTAVAILABLE) when the window cannot be
  // drawn into.
  explicit SdlFramePresenter(std::shared_ptr<SdlWindow> window);
  ~SdlFramePresenter() override;
  SdlFramePresenter(const SdlFramePresenter&) = delete;
  SdlFramePresenter& operator=(const SdlFramePresenter&) = delete;

  // A frame that cannot be shown throws D3DERR_DEVICELOST: the display has
  // gone away for now, and the next frame tries again.
  void PresentFrame(const software_device::Frame& frame) override;
  // Into the window's pixels, only what shows the changed rectangles is
  // redrawn and sent to the display; now and then the whole frame is.
  void PresentChanges(const software_device::Frame& frame,
                      std::span<const software_device::FrameRect> changed) override;
  void SetCursorVisible(bool visible) override;

  [[nodiscard]] Path UsedPath() const noexcept { return renderer_ != nullptr ? Path::GraphicsHardware : Path::WindowPixels; }

 private:
  void PresentWithRenderer(const software_device::Frame& frame);
  // `changed` null: the whole frame.
  void PresentIntoWindowPixels(const software_device::Frame& frame,
                               const std::span<const software_device::FrameRect>* changed);

  std::shared_ptr<SdlWindow> window_;
  SDL_Renderer* renderer_ = nullptr;  // null: the window-pixels path
  SDL_Texture* texture_ = nullptr;
  std::optional<SurfaceScaler> scaler_;
  std::uint32_t scalerFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  // What the window shows: the frame handed over last, drawn into this
  // surface of this size; otherwise the next frame is drawn whole.
  bool windowShowsLastFrame_ = false;
  SDL_Surface* shownSurface_ = nullptr;
  int shownWidth_ = 0, shownHeight_ = 0;
  int framesSinceWhole_ = 0;
  std::vector<ScreenRect> drawn_;
  std::vector<SDL_Rect> sentRects_;
  FramePacer pacer_;
};

}  // namespace vintrel::linux_backend
