#include "platform/linux/sdl_video.h"

#include <string>

#include "platform/error.h"

namespace vintrel::linux_backend {

std::shared_ptr<SdlVideo> SdlVideo::Start() {
  // Pixel-crisp scaling of the 640 x 480 frame.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A message box over the saver takes the focus; the saver must stay put.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The display's own screen saver and power management stay the user's:
  // the monitor still blanks and powers down as the user's settings say.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw RuntimeError(kErrDeviceUnavailable, std::string("cannot open the display: ") + SDL_GetError());
  }
  return std::shared_ptr<SdlVideo>(new SdlVideo());
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

std::shared_ptr<SdlWindow> SdlWindow::CreateSaverWindow(std::shared_ptr<SdlVideo> video) {
  SDL_Rect desktop{0, 0, 640, 480};
  SDL_GetDisplayBounds(0, &desktop);
  SDL_Window* window = SDL_CreateWindow("", desktop.x, desktop.y, desktop.w, desktop.h,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window == nullptr) {
    throw RuntimeError(kErrDeviceUnavailable, std::string("cannot create the saver window: ") + SDL_GetError());
  }
  return std::shared_ptr<SdlWindow>(new SdlWindow(std::move(video), window));
}

SdlWindow::~SdlWindow() { SDL_DestroyWindow(window_); }

}  // namespace vintrel::linux_backend
