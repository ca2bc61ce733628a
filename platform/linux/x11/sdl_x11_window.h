#pragma once
// The X window behind an SDL window, and SDL's connection it lives on.

#include <X11/Xlib.h>

struct SDL_Window;

namespace vintrel::linux_backend {

struct X11WindowOfSdl {
  Display* display = nullptr;  // SDL's connection; null: no X window
  Window window = 0;

  explicit operator bool() const noexcept { return display != nullptr; }
};

// Empty when `window` is null or SDL's driver is not X11's.
X11WindowOfSdl X11WindowOf(SDL_Window* window);

}  // namespace vintrel::linux_backend
