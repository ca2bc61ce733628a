#include "platform/linux/sdl_frame_presenter.h"

#include <string>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/letterbox.h"

namespace vintrel::linux_backend {
namespace {

using software_device::Frame;

int RefreshRateOf(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
    return 0;
  }
  return mode.refresh_rate;
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  // Vsync where the driver has it; the pacer covers where it has not.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) {
    throw Error(D3DERR_NOTAVAILABLE, std::string("Cannot draw into the saver window: ") + SDL_GetError());
  }
  return renderer;
}

[[noreturn]] void FrameLost(const char* what) {
  throw Error(D3DERR_DEVICELOST, std::string(what) + ": " + SDL_GetError());
}

}  // namespace

SdlFramePresenter::SdlFramePresenter(std::shared_ptr<SdlWindow> window)
    : window_(std::move(window)), pacer_(RefreshRateOf(window_->Get())) {
  renderer_ = CreateRenderer(window_->Get());
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                               Frame::kHeight);
  if (texture_ == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_DestroyRenderer(renderer_);
    throw Error(D3DERR_NOTAVAILABLE, "Cannot hold a 640 x 480 frame in 16-bit colour: " + reason);
  }
}

SdlFramePresenter::~SdlFramePresenter() {
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

void SdlFramePresenter::PresentFrame(const Frame& frame) {
  constexpr int kPitch = Frame::kWidth * static_cast<int>(sizeof(std::uint16_t));
  if (SDL_UpdateTexture(texture_, nullptr, frame.Pixels.data(), kPitch) != 0) {
    FrameLost("Cannot update the frame");
  }
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) {
    FrameLost("Cannot size the frame");
  }
  const ScreenRect fit = FitKeepingAspect(Frame::kWidth, Frame::kHeight, outputWidth, outputHeight);
  const SDL_Rect target{fit.X, fit.Y, fit.Width, fit.Height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  if (SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, texture_, nullptr, &target) != 0) {
    FrameLost("Cannot draw the frame");
  }
  pacer_.BeforePresent();
  SDL_RenderPresent(renderer_);
  pacer_.AfterPresent();
}

void SdlFramePresenter::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace vintrel::linux_backend
