#include "platform/linux/x11/sdl_frame_presenter.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/scaling/letterbox.h"

// SDL's window-system header brings Xlib, whose macros would clash with the
// names above: it comes last.
#include <SDL_syswm.h>

#include "platform/linux/x11/sdl_x11_window.h"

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

X11WindowOfSdl XWindowOfTheSaver(SDL_Window* window) {
  const X11WindowOfSdl x = X11WindowOf(window);
  if (!x) {
    throw Error(D3DERR_NOTAVAILABLE, std::string("The saver window is no X window: ") + SDL_GetError());
  }
  return x;
}

// A cheap question, one round trip and nothing loaded: an X server without
// direct rendering has no graphics hardware for this client to use.
bool ServerRendersDirectly(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
         XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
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

SdlFramePresenter::SdlFramePresenter(std::shared_ptr<SdlWindow> window, std::vector<ScreenRect> outputs)
    : window_(std::move(window)), outputs_(std::move(outputs)) {
  const X11WindowOfSdl x = XWindowOfTheSaver(window_->Get());
  // A host's window is only drawn into: no OpenGL context is made on it.
  if (!window_->IsForeign() && ServerRendersDirectly(x.display) && StartRenderer()) {
    return;
  }
  windowPixels_ = std::make_unique<X11WindowPresenter>(x.window, outputs_);
}

bool SdlFramePresenter::StartRenderer() {
  // Vsync where the hardware has it; the pacer holds frames to 60 a second
  // on faster displays and paces where vsync turns out not to wait.
  renderer_ = SDL_CreateRenderer(window_->Get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ != nullptr && !DrawsOnTheProcessor(renderer_)) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
  }
  if (texture_ == nullptr) {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  rendererPacer_ = std::make_unique<FramePacer>(
      FramePacer::Rule{.refreshHz = RefreshRateOf(window_->Get()), .mostPerSecond = kMostFramesPerSecond,
                       .schedule = FramePacer::Schedule::Ahead},
      FramePacer::StandardTiming());
  return true;
}

SdlFramePresenter::~SdlFramePresenter() {
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
}

void SdlFramePresenter::FollowOutputs() {
  if (window_->Outputs() == outputs_) return;
  outputs_ = window_->Outputs();
  if (windowPixels_) windowPixels_->SetOutputs(outputs_);
}

void SdlFramePresenter::PresentFrame(const Frame& frame) {
  FollowOutputs();
  if (renderer_ != nullptr) {
    PresentWithRenderer(frame);
  } else {
    EndingTheRunWithoutMemory([&] { windowPixels_->PresentFrame(frame); });
  }
}

void SdlFramePresenter::PresentChanges(const Frame& frame, std::span<const software_device::FrameRect> changed) {
  FollowOutputs();
  if (renderer_ != nullptr) {
    PresentWithRenderer(frame);  // the hardware scales the whole frame anyway
  } else {
    EndingTheRunWithoutMemory([&] { windowPixels_->PresentChanges(frame, changed); });
  }
}

template <typename Present>
void SdlFramePresenter::EndingTheRunWithoutMemory(Present&& present) {
  try {
    present();
  } catch (const Error& error) {
    // Reported once, as any failed Present is; the run then ends.
    if (error.Number() == D3DERR_OUTOFVIDEOMEMORY) window_->NoteCannotPresent();
    throw;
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
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  if (SDL_RenderClear(renderer_) != 0) {
    FrameLost("Cannot draw the frame");
  }
  const std::vector<ScreenRect> whole{{0, 0, outputWidth, outputHeight}};
  for (const ScreenRect& output : outputs_.empty() ? whole : outputs_) {
    const ScreenRect fit = FitKeepingAspect(Frame::kWidth, Frame::kHeight, output.Width, output.Height);
    const SDL_Rect target{output.X + fit.X, output.Y + fit.Y, fit.Width, fit.Height};
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &target) != 0) {
      FrameLost("Cannot draw the frame");
    }
  }
  rendererPacer_->BeforePresent();
  SDL_RenderPresent(renderer_);
  rendererPacer_->AfterPresent();
}

void SdlFramePresenter::SetCursorVisible(bool visible) {
  if (window_->IsForeign()) {
    return;  // the pointer over a host's window is the host's to show or hide
  }
  // SDL keeps the pointer's look over its windows and puts it back as the
  // pointer comes in: the cursor is SDL's to hide. Set only when it changes,
  // as the device asks every frame.
  const int shown = visible ? SDL_ENABLE : SDL_DISABLE;
  if (shown != cursorShown_) {
    SDL_ShowCursor(shown);
    cursorShown_ = shown;
  }
}

}  // namespace vintrel::linux_backend
