#include "platform/linux/x11/sdl_window.h"

#include <string>

#include "platform/error.h"
#include "platform/linux/x11/x11_monitors.h"

// SDL's window-system header brings Xlib, whose macros would clash with the
// names above: it comes last.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/sdl_x11_window.h"
#include "platform/linux/x11/window_property.h"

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
  // The process's termination signals are its own (signals/): SDL would turn
  // them into a quit event, which nothing reads while the process waits
  // elsewhere.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // SDL finds no display on a screen whose RandR outputs are all off (the
    // screen's size was set by hand): the screen itself is display enough.
    const std::string failure = SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw RuntimeError(kErrDeviceUnavailable, "cannot open " + NamedXDisplay() + ": " + failure);
    }
  }
  return std::shared_ptr<SdlVideo>(new SdlVideo());
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

namespace {

// The monitors as the X server lists them: SDL counts one display for
// monitors that share an output.
SaverLayout LayoutOverTheScreen() {
  SaverLayout layout = LayoutOver(MonitorsOfTheScreen());
  if (layout.window.Width <= 0 || layout.window.Height <= 0) {
    SDL_Rect desktop{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &desktop);
    layout = LayoutOver({{desktop.x, desktop.y, desktop.w, desktop.h}});
  }
  return layout;
}

}  // namespace

std::shared_ptr<SdlWindow> SdlWindow::CreateSaverWindow(std::shared_ptr<SdlVideo> video) {
  SaverLayout layout = LayoutOverTheScreen();
  const ScreenRect& area = layout.window;
  SDL_Window* window = SDL_CreateWindow("", area.X, area.Y, area.Width, area.Height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window == nullptr) {
    throw RuntimeError(kErrDeviceUnavailable, std::string("cannot create the saver window: ") + SDL_GetError());
  }
  std::shared_ptr<SdlWindow> created(new SdlWindow(std::move(video), window, std::move(layout)));
  created->screen_ = std::make_unique<ScreenWatch>();
  return created;
}

SdlWindow::~SdlWindow() { SDL_DestroyWindow(window_); }

namespace {

// The atoms of the window manager's hints (EWMH) this window uses.
struct HintAtoms {
  Atom supportingCheck, supported, state, fullScreen, bypassCompositor, fullScreenMonitors;
};

HintAtoms InternHintAtoms(Display* display) {
  const auto atoms = InternAtoms<6>(display, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_STATE",
                                              "_NET_WM_STATE_FULLSCREEN", "_NET_WM_BYPASS_COMPOSITOR",
                                              "_NET_WM_FULLSCREEN_MONITORS"});
  return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
}

bool WindowManagerRuns(Display* display, const HintAtoms& atoms) {
  const auto check = ReadProperty32(display, DefaultRootWindow(display), atoms.supportingCheck, XA_WINDOW, 1);
  return check && check->size() == 1;
}

// Whether the running window manager says it understands `hint`.
bool WindowManagerSupports(Display* display, const HintAtoms& atoms, Atom hint) {
  return WindowManagerRuns(display, atoms) &&
         PropertyHoldsAtom(display, DefaultRootWindow(display), atoms.supported, hint, 1024);
}

}  // namespace

void SdlWindow::GoFullScreen() const {
  const X11WindowOfSdl x = X11WindowOf(window_);
  if (!x) return;
  Display* const display = x.display;
  const HintAtoms atoms = InternHintAtoms(display);
  const Atom state = atoms.state;
  const Atom fullScreen = atoms.fullScreen;
  // A compositor may then leave the window's pixels alone.
  const long bypassOn = 1;
  XChangeProperty(display, x.window, atoms.bypassCompositor, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypassOn), 1);
  XWindowAttributes attributes{};
  const bool mapped = XGetWindowAttributes(display, x.window, &attributes) != 0 && attributes.map_state != IsUnmapped;
  const bool overSeveralMonitors = !layout_.outputs.empty();
  if (overSeveralMonitors && !(mapped && WindowManagerSupports(display, atoms, atoms.fullScreenMonitors))) {
    // A window manager puts a full-screen window on one monitor unless told
    // which monitors to span, which not every one understands: the window
    // stays as it is, already over them all.
    XRaiseWindow(display, x.window);
  } else if (mapped && WindowManagerRuns(display, atoms)) {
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
      monitors.xclient.message_type = atoms.fullScreenMonitors;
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

void SdlWindow::FollowTheScreen() {
  if (screen_ && screen_->Changed()) LayOverTheScreen();
}

void SdlWindow::LayOverTheScreen() {
  SaverLayout layout = LayoutOverTheScreen();
  if (layout == layout_) return;
  layout_ = std::move(layout);
  const ScreenRect& area = layout_.window;
  SDL_SetWindowPosition(window_, area.X, area.Y);
  SDL_SetWindowSize(window_, area.Width, area.Height);
  if (IsShown()) GoFullScreen();  // a window manager is told the monitors anew
}

bool SdlWindow::IsFullScreen() const {
  const X11WindowOfSdl x = X11WindowOf(window_);
  if (!x) return false;
  const HintAtoms atoms = InternHintAtoms(x.display);
  return PropertyHoldsAtom(x.display, x.window, atoms.state, atoms.fullScreen, 64);
}

}  // namespace vintrel::linux_backend
