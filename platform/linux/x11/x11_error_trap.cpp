#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {

// Xlib's handler is one function for the process, with no context: what it
// routes to is here.
struct XErrorRouting {
  XErrorTrap* firstTrap = nullptr;
  XWindowWatch* watch = nullptr;
  XErrorHandler previous = nullptr;
  bool installed = false;

  static XErrorRouting& Get() {
    static XErrorRouting routing;
    return routing;
  }

  static int Handle(Display* display, XErrorEvent* error) {
    XErrorRouting& routing = Get();
    for (XErrorTrap* trap = routing.firstTrap; trap != nullptr; trap = trap->next_) {
      if (trap->display_ == display) {
        trap->lastError_ = error->error_code;
        return 0;
      }
    }
    if (XWindowWatch* watch = routing.watch; watch != nullptr) {
      if (error->resourceid == watch->window_) {
        watch->NoteGone();
        return 0;
      }
      if (watch->Gone()) return 0;
    }
    return routing.previous != nullptr ? routing.previous(display, error) : 0;
  }

  void Install() {
    if (!installed) {
      previous = XSetErrorHandler(&Handle);
      installed = true;
    }
  }
  void UninstallIfUnused() {
    if (installed && firstTrap == nullptr && watch == nullptr) {
      // Put the handler back unless someone has set another since.
      const XErrorHandler current = XSetErrorHandler(previous);
      if (current != &Handle) XSetErrorHandler(current);
      previous = nullptr;
      installed = false;
    }
  }
};

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  XErrorRouting& routing = XErrorRouting::Get();
  routing.Install();
  next_ = routing.firstTrap;
  routing.firstTrap = this;
}

XErrorTrap::~XErrorTrap() {
  XErrorRouting& routing = XErrorRouting::Get();
  for (XErrorTrap** link = &routing.firstTrap; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  routing.UninstallIfUnused();
}

XWindowWatch::XWindowWatch(Window window) : window_(window) {
  XErrorRouting& routing = XErrorRouting::Get();
  routing.watch = this;
  routing.Install();
}

XWindowWatch::~XWindowWatch() {
  XErrorRouting& routing = XErrorRouting::Get();
  if (routing.watch == this) routing.watch = nullptr;
  routing.UninstallIfUnused();
}

}  // namespace vintrel::linux_backend
