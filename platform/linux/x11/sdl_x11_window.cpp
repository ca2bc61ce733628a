/*
 * Gets the X connection and window behind an SDL window from SDL's window-manager information.
 */
#include "platform/linux/x11/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace vintrel::linux_backend {

X11WindowOfSdl X11WindowOf(SDL_Window* window) {
  if (window == nullptr) return {};
  SDL_SysWMinfo info;
  // SDL checks this version to know the caller's struct layout, so it must be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

}  // namespace vintrel::linux_backend
