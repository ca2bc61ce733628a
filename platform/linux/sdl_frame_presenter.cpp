#include "platform/linux/sdl_frame_presenter.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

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

// Whether OpenGL behind the renderer is a rasteriser on the processor
// (llvmpipe and its kin), which does nothing faster than we do ourselves.
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    return true;
  }
  const std::string_view name = info.name != nullptr ? info.name : "";
  if (name.rfind("opengl", 0) != 0) {
    return false;
  }
  // The renderer leaves its context current: ask OpenGL who draws.
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* rendererName = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (rendererName == nullptr) {
    return true;
  }
  const std::string_view drawer(reinterpret_cast<const char*>(rendererName));
  constexpr std::array<std::string_view, 4> kProcessorRasterisers{"llvmpipe", "softpipe", "Software Rasterizer",
                                                                  "swrast"};
  for (const std::string_view rasteriser : kProcessorRasterisers) {
    if (drawer.find(rasteriser) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

[[noreturn]] void FrameLost(const char* what) {
  throw Error(D3DERR_DEVICELOST, std::string(what) + ": " + SDL_GetError());
}

}  // namespace

SdlFramePresenter::SdlFramePresenter(std::shared_ptr<SdlWindow> window)
    : window_(std::move(window)), pacer_(RefreshRateOf(window_->Get())) {
  // Vsync where the hardware has it; the pacer covers where it has not.
  renderer_ = SDL_CreateRenderer(window_->Get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ != nullptr && DrawsOnTheProcessor(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
    if (texture_ == nullptr) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (renderer_ == nullptr) {
    // The window's own pixels, not an OpenGL texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_->Get()) == nullptr) {
      throw Error(D3DERR_NOTAVAILABLE, std::string("Cannot draw into the saver window: ") + SDL_GetError());
    }
  }
}

SdlFramePresenter::~SdlFramePresenter() {
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
}

void SdlFramePresenter::PresentFrame(const Frame& frame) {
  if (renderer_ != nullptr) {
    PresentWithRenderer(frame);
  } else {
    PresentIntoWindowPixels(frame, nullptr);
  }
}

void SdlFramePresenter::PresentChanges(const Frame& frame, std::span<const software_device::FrameRect> changed) {
  if (renderer_ != nullptr) {
    PresentWithRenderer(frame);  // the hardware scales the whole frame anyway
  } else {
    PresentIntoWindowPixels(frame, &changed);
  }
}

void SdlFramePresenter::PresentWithRenderer(const Frame& frame) {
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

void SdlFramePresenter::PresentIntoWindowPixels(const Frame& frame,
                                                const std::span<const software_device::FrameRect>* changed) {
  // A whole frame now and then: the display may have lost what the window
  // showed (another window passed over it) without the saver knowing.
  constexpr int kMostFramesBetweenWholeOnes = 60;
  // Until this frame is shown, the window shows neither it nor the last one.
  const bool showedLastFrame = std::exchange(windowShowsLastFrame_, false);
  // Asked afresh each frame: the surface changes when the window does.
  SDL_Surface* surface = SDL_GetWindowSurface(window_->Get());
  if (surface == nullptr) {
    FrameLost("Cannot reach the window's pixels");
  }
  if (surface->format->BytesPerPixel != 4) {
    throw Error(D3DERR_NOTAVAILABLE, "The display's pixels are not 32-bit");
  }
  if (!scaler_ || scalerFormat_ != surface->format->format) {
    const SDL_PixelFormat* format = surface->format;
    scaler_.emplace([format](std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
      return SDL_MapRGB(format, red, green, blue);
    });
    scalerFormat_ = surface->format->format;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    FrameLost("Cannot write the window's pixels");
  }
  const bool whole = changed == nullptr || !showedLastFrame || surface != shownSurface_ ||
                     surface->w != shownWidth_ || surface->h != shownHeight_ ||
                     framesSinceWhole_ >= kMostFramesBetweenWholeOnes;
  auto* const pixels = static_cast<std::uint32_t*>(surface->pixels);
  drawn_.clear();
  if (whole) {
    scaler_->Draw(frame, pixels, surface->w, surface->h, surface->pitch);
  } else {
    scaler_->DrawChanged(frame, pixels, surface->w, surface->h, surface->pitch, *changed, drawn_);
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  sentRects_.clear();
  for (const ScreenRect& rect : drawn_) sentRects_.push_back({rect.X, rect.Y, rect.Width, rect.Height});
  pacer_.BeforePresent();
  // With nothing changed the call still goes out: it waits for the display.
  const int status = whole ? SDL_UpdateWindowSurface(window_->Get())
                           : SDL_UpdateWindowSurfaceRects(window_->Get(), sentRects_.data(),
                                                          static_cast<int>(sentRects_.size()));
  if (status != 0) {
    FrameLost("Cannot show the frame");
  }
  pacer_.AfterPresent();
  windowShowsLastFrame_ = true;
  shownSurface_ = surface;
  shownWidth_ = surface->w;
  shownHeight_ = surface->h;
  framesSinceWhole_ = whole ? 0 : framesSinceWhole_ + 1;
}

void SdlFramePresenter::SetCursorVisible(bool visible) {
  if (window_->IsForeign()) {
    return;  // the pointer over a host's window is the host's to show or hide
  }
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace vintrel::linux_backend
