#include "platform/linux/window/sdl_video.h"

#include <string>

#include "platform/error.h"
#include "platform/linux/window/x_monitors.h"

// SDL's window-system header brings Xlib, whose macros would clash with the
// names above: it comes last.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace vintrel::linux_backend {

std::shared_ptr<SdlVideo> SdlVideo::Start() {
  // The saver draws through X itself. Without an X display there is no
  // saver: SDL must not fall back to a window nobody sees (its off-screen
  // driver) or probe other window systems. SDL_VIDEODRIVER still overrides.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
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
  // The monitors as the X server lists them: SDL counts one display for
  // monitors that share an output.
  SaverLayout layout = LayoutOver(MonitorsOfTheScreen());
  if (layout.window.Width <= 0 || layout.window.Height <= 0) {
    SDL_Rect desktop{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &desktop);
    layout = LayoutOver({{desktop.x, desktop.y, desktop.w, desktop.h}});
  }
  const ScreenRect& area = layout.window;
  SDL_Window* window = SDL_CreateWindow("", area.X, area.Y, area.Width, area.Height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window == nullptr) {
    throw RuntimeError(kErrDeviceUnavailable, std::string("cannot create the saver window: ") + SDL_GetError());
  }
  return std::shared_ptr<SdlWindow>(new SdlWindow(std::move(video), window, std::move(layout)));
}

SdlWindow::~SdlWindow() { SDL_DestroyWindow(window_); }

namespace {

struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

XWindowOf XWindowBehind(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &value) == Success &&
                     count == 1;
  if (value != nullptr) XFree(value);
  return found;
}

// Whether the running window manager says it understands `hint`.
bool WindowManagerSupports(Display* display, const char* hint) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom wanted = XInternAtom(display, hint, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  bool found = false;
  if (WindowManagerRuns(display) &&
      XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &after, &value) == Success &&
      value != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(value);
    for (unsigned long k = 0; k < count; ++k) found = found || atoms[k] == wanted;
  }
  if (value != nullptr) XFree(value);
  return found;
}

}  // namespace

void SdlWindow::GoFullScreen() const {
  const XWindowOf x = XWindowBehind(window_);
  if (x.display == nullptr) return;
  Display* const display = x.display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // A compositor may then leave the window's pixels alone.
  const Atom bypass = XInternAtom(display, "_NET_WM_BYPASS_COMPOSITOR", False);
  const long bypassOn = 1;
  XChangeProperty(display, x.window, bypass, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypassOn), 1);
  XWindowAttributes attributes{};
  const bool mapped = XGetWindowAttributes(display, x.window, &attributes) != 0 && attributes.map_state != IsUnmapped;
  const bool overSeveralMonitors = !layout_.outputs.empty();
  if (overSeveralMonitors && !(mapped && WindowManagerSupports(display, "_NET_WM_FULLSCREEN_MONITORS"))) {
    // A window manager puts a full-screen window on one monitor unless told
    // which monitors to span, which not every one understands: the window
    // stays as it is, already over them all.
    XRaiseWindow(display, x.window);
  } else if (mapped && WindowManagerRuns(display)) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x.window;
    request.xclient.message_type = state;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // add
    request.xclient.data.l[1] = static_cast<long>(fullScreen);
    request.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    if (overSeveralMonitors) {
      XEvent monitors{};
      monitors.xclient.type = ClientMessage;
      monitors.xclient.window = x.window;
      monitors.xclient.message_type = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
      monitors.xclient.format = 32;
      for (std::size_t edge = 0; edge < layout_.edgeMonitors.size(); ++edge) {
        monitors.xclient.data.l[edge] = layout_.edgeMonitors[edge];
      }
      monitors.xclient.data.l[4] = 1;  // from an application
      XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &monitors);
    }
  } else {
    // Unmapped, the window manager reads the state when the window maps;
    // with none, the state is only this note.
    XChangeProperty(display, x.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    XRaiseWindow(display, x.window);
  }
  XFlush(display);
}

bool SdlWindow::IsFullScreen() const {
  const XWindowOf x = XWindowBehind(window_);
  if (x.display == nullptr) return false;
  const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  bool found = false;
  if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &value) ==
          Success &&
      value != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(value);
    for (unsigned long k = 0; k < count; ++k) found = found || atoms[k] == fullScreen;
  }
  if (value != nullptr) XFree(value);
  return found;
}

}  // namespace vintrel::linux_backend
