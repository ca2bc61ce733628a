#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

// Xlib's handler is one function for the process: it finds its trap here.
struct Traps {
  XErrorTrap* first = nullptr;
  XErrorHandler previous = nullptr;
};

Traps& AllTraps() {
  static Traps traps;
  return traps;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  Traps& traps = AllTraps();
  if (traps.first == nullptr) {
    traps.previous = XSetErrorHandler(&XErrorTrap::Handle);
  }
  next_ = traps.first;
  traps.first = this;
}

XErrorTrap::~XErrorTrap() {
  Traps& traps = AllTraps();
  for (XErrorTrap** link = &traps.first; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  if (traps.first == nullptr) {
    // Put the handler back unless someone has set another since.
    const XErrorHandler current = XSetErrorHandler(traps.previous);
    if (current != &XErrorTrap::Handle) XSetErrorHandler(current);
    traps.previous = nullptr;
  }
}

int XErrorTrap::Handle(Display* display, XErrorEvent* error) {
  Traps& traps = AllTraps();
  for (XErrorTrap* trap = traps.first; trap != nullptr; trap = trap->next_) {
    if (trap->display_ == display) {
      trap->lastError_ = error->error_code;
      return 0;
    }
  }
  return traps.previous != nullptr ? traps.previous(display, error) : 0;
}

}  // namespace vintrel::linux_backend
