#pragma once
// SDL's video subsystem, started on first use and stopped when the last
// window, renderer and runtime holding it let go.

#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/linux/x11/saver_layout.h"
#include "platform/linux/x11/screen_watch.h"

namespace vintrel::linux_backend {

class SdlVideo {
 public:
  // Raises 68 "Device unavailable" when there is no display to open.
  static std::shared_ptr<SdlVideo> Start();

  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();

 private:
  SdlVideo() = default;
};

// One SDL window; shared by the form that owns it and the presenter that
// draws into it, so neither can outlive the other's window.
class SdlWindow {
 public:
  // Hidden and borderless, covering every monitor of the screen; raises 68
  // "Device unavailable" when it can't be created.
  static std::shared_ptr<SdlWindow> CreateSaverWindow(std::shared_ptr<SdlVideo> video);
  // Takes over an SDL window made from another program's X window (a
  // screen-saver host's), which is drawn into but never shown, moved,
  // resized or destroyed from here.
  static std::shared_ptr<SdlWindow> Adopt(std::shared_ptr<SdlVideo> video, SDL_Window* foreign) {
    return std::shared_ptr<SdlWindow>(new SdlWindow(std::move(video), foreign));
  }

  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  [[nodiscard]] SDL_Window* Get() const noexcept { return window_; }
  [[nodiscard]] std::uint32_t Id() const noexcept { return SDL_GetWindowID(window_); }
  [[nodiscard]] bool IsShown() const noexcept { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
  [[nodiscard]] bool IsForeign() const noexcept { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FOREIGN) != 0; }
  // Where in the window each monitor shows the frame; empty: the whole
  // window (one monitor, or a host's window).
  [[nodiscard]] const std::vector<ScreenRect>& Outputs() const noexcept { return layout_.outputs; }

  // Full screen on the desktop it covers, at once: the window manager, if
  // there is one, is asked for it (EWMH) and not waited for; without one the
  // window already covers the desktop and is raised. SDL's own full-screen
  // switch waits 100 ms each way for a change that never comes to a window
  // that already covers the desktop.
  void GoFullScreen() const;
  // Whether the window's state says full screen (as the window manager, or
  // GoFullScreen without one, set it).
  [[nodiscard]] bool IsFullScreen() const;

  // When the screen or its monitors changed (RandR), lays the saver's own
  // window over them anew, and Outputs() follow. Asks the server nothing
  // unless they did.
  void FollowTheScreen();

  // Presenting into the window failed for want of memory: the run can't go
  // on, and ends through its normal tear-down.
  void NoteCannotPresent() noexcept { cannotPresent_ = true; }
  [[nodiscard]] bool CannotPresent() const noexcept { return cannotPresent_; }

 private:
  SdlWindow(std::shared_ptr<SdlVideo> video, SDL_Window* window, SaverLayout layout = {})
      : video_(std::move(video)), window_(window), layout_(std::move(layout)) {}
  void LayOverTheScreen();

  std::shared_ptr<SdlVideo> video_;
  SDL_Window* window_;
  SaverLayout layout_;  // the monitors a saver window covers
  std::unique_ptr<ScreenWatch> screen_;  // the saver's own window only
  bool cannotPresent_ = false;
};

}  // namespace vintrel::linux_backend
