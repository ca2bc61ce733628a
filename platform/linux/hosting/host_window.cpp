#include "platform/linux/hosting/host_window.h"

#include <atomic>
#include <string>

#include "platform/error.h"

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers (SDL_syswm.h brings them too) come last.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

// Xlib's error handler takes no context: what it needs is here. Only one
// guard exists at a time.
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> watchedWindowGone{false};
XErrorHandler earlierHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long watched = watchedWindow.load();
  if (watched != 0 && error->resourceid == watched) {
    watchedWindowGone.store(true);
    return 0;
  }
  if (watched != 0 && watchedWindowGone.load()) {
    return 0;  // what drew into the window fails after it; the run is ending
  }
  return earlierHandler != nullptr ? earlierHandler(display, error) : 0;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

[[noreturn]] void NoWindow(const std::string& why) {
  throw RuntimeError(kErrDeviceUnavailable, "no window of the host to draw into: " + why);
}

// The window's id, checked to be there, on a connection of our own.
unsigned long Resolve(const HostWindow& window) {
  if (window.kind == HostWindow::Kind::Unusable) {
    NoWindow(window.given + " names no window");
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    NoWindow("cannot open the display");
  }
  if (window.kind == HostWindow::Kind::Root) {
    return DefaultRootWindow(display.get());
  }
  // A window that isn't there is an answer, not the end of the process.
  const XErrorTrap errors(display.get());
  XWindowAttributes attributes{};
  const bool there = XGetWindowAttributes(display.get(), window.id, &attributes) != 0 && errors.LastError() == 0;
  if (!there) {
    NoWindow(window.given + " is not there");
  }
  return window.id;
}

}  // namespace

HostWindowGuard::HostWindowGuard(HostWindow window) : window_(std::move(window)) {}

HostWindowGuard::~HostWindowGuard() {
  if (handlerInstalled_) {
    // SDL puts back its own earlier handler when it stops; a handler set
    // since ours stays.
    const XErrorHandler current = XSetErrorHandler(earlierHandler);
    if (current != OnXError) {
      XSetErrorHandler(current);
    }
    earlierHandler = nullptr;
  }
  watchedWindow.store(0);
}

void HostWindowGuard::Find() {
  found_ = static_cast<std::uint32_t>(Resolve(window_));
  watchedWindow.store(found_);
}

std::shared_ptr<SdlWindow> HostWindowGuard::Adopt(std::shared_ptr<SdlVideo> video) {
  if (found_ == 0) {
    Find();
  }
  const unsigned long id = found_;
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)));
  if (window == nullptr) {
    NoWindow(window_.given + ": " + SDL_GetError());
  }
  std::shared_ptr<SdlWindow> adopted = SdlWindow::Adopt(std::move(video), window);
  // In front of the handler SDL set when it started, which would try to
  // restore display modes from inside Xlib and hang.
  watchedWindowGone.store(false);
  earlierHandler = XSetErrorHandler(OnXError);
  handlerInstalled_ = true;
  // SDL follows the window's size, and we its end, from its structure events
  // on SDL's own connection. Adding to what SDL selects there takes nothing
  // from the host: those events go to every client that asks.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    sdlDisplay_ = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, id, &attributes) != 0) {
      XSelectInput(info.info.x11.display, id, attributes.your_event_mask | StructureNotifyMask);
    }
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  adopted_ = static_cast<std::uint32_t>(id);
  return adopted;
}

void HostWindowGuard::Notice(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || adopted_ == 0 || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == adopted_) {
    watchedWindowGone.store(true);
  }
}

bool HostWindowGuard::WindowGone() const noexcept { return watchedWindowGone.load(); }

void HostWindowGuard::Settle() {
  if (sdlDisplay_ != nullptr) {
    XSync(static_cast<Display*>(sdlDisplay_), 0);
    sdlDisplay_ = nullptr;
  }
}

}  // namespace vintrel::linux_backend
