#include "platform/linux/x11/x11_display_path.h"

#include "platform/linux/x11/x11_message_box.h"
#include "platform/linux/x11/host_input_source.h"
#include "platform/linux/x11/sdl_saver_window.h"
#include "platform/linux/x11/x11_input_source.h"
// Xlib's macros would clash with the names above: it comes last.
#include "platform/linux/x11/sdl_x11_window.h"

namespace vintrel::linux_backend {

X11DisplayPath::X11DisplayPath(std::optional<HostWindow> hostWindow, MessageBoxFraming framing)
    : framing_(framing) {
  if (hostWindow) {
    hostWindow_ = std::make_unique<HostWindowGuard>(*hostWindow);
  }
}

X11DisplayPath::~X11DisplayPath() {
  if (hostWindow_) {
    hostWindow_->Settle();
  }
}

std::unique_ptr<SaverWindow> X11DisplayPath::OpenSaverWindow(NativeFormEvents events) {
  if (hostWindow_) {
    hostWindow_->Find();
  }
  if (!video_) {
    video_ = SdlVideo::Start();
  }
  return std::make_unique<SdlSaverWindow>(
      hostWindow_ ? hostWindow_->Adopt(video_) : SdlWindow::CreateSaverWindow(video_), std::move(events));
}

InputSourceFactory X11DisplayPath::Input() {
  if (hostWindow_) {
    return [] { return std::make_shared<HostInputSource>(); };
  }
  return [] { return std::make_shared<X11InputSource>(); };
}

void X11DisplayPath::Pump(std::span<const SaverWindow* const> windows, bool idle, std::chrono::milliseconds wait) {
  bool cannotPresent = false;
  if (!idle) {  // a run is presenting: its windows follow the screen
    for (const SaverWindow* window : windows) {
      if (const auto* sdl = dynamic_cast<const SdlSaverWindow*>(window)) {
        sdl->Window()->FollowTheScreen();
        cannotPresent = cannotPresent || sdl->Window()->CannotPresent();
      }
    }
  }
  if (video_) {
    SDL_Event event;
    if (wait.count() > 0) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) != 0) {
        Handle(event, windows, idle);
      }
    }
    while (SDL_PollEvent(&event) != 0) {
      Handle(event, windows, idle);
    }
  }
  // The host's window went away (the host is done with the run), or the
  // frames can no longer be shown.
  if ((hostWindow_ && hostWindow_->WindowGone()) || cannotPresent) {
    for (const SaverWindow* window : windows) {
      window->RequestClose();
    }
  }
}

void X11DisplayPath::Handle(const SDL_Event& event, std::span<const SaverWindow* const> windows, bool idle) {
  if (hostWindow_) {
    hostWindow_->Notice(event);
  }
  if (event.type == SDL_QUIT) {
    for (const SaverWindow* window : windows) {
      window->RequestClose();
    }
    return;
  }
  std::uint32_t windowId = 0;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    windowId = event.window.windowID;
  } else if (idle && event.type == SDL_KEYDOWN) {
    windowId = event.key.windowID;
  } else if (idle && event.type == SDL_MOUSEBUTTONDOWN) {
    windowId = event.button.windowID;
  } else {
    return;
  }
  for (const SaverWindow* window : windows) {
    if (window->Handle() == static_cast<WindowHandle>(windowId)) {
      window->RequestClose();
    }
  }
}

void X11DisplayPath::ShowMessageBox(std::string_view title, std::string_view prompt,
                                    std::span<const SaverWindow* const> windows) {
  SDL_Window* parent = nullptr;
  for (const SaverWindow* window : windows) {
    if (const auto* sdl = dynamic_cast<const SdlSaverWindow*>(window); sdl != nullptr && sdl->IsShown()) {
      parent = sdl->Window()->Get();
      break;
    }
  }
  std::uintptr_t parentWindow = 0;
  if (const X11WindowOfSdl x = X11WindowOf(parent)) {
    parentWindow = static_cast<std::uintptr_t>(x.window);
  }
  framing_(title, prompt, parentWindow, &ShowX11MessageBox);
}

}  // namespace vintrel::linux_backend
