#include "platform/linux/window/screen_watch.h"

// Xlib's macros would clash with the names above: its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace vintrel::linux_backend {

void ScreenWatch::DisplayCloser::operator()(_XDisplay* display) const noexcept { XCloseDisplay(display); }

ScreenWatch::ScreenWatch() : display_(XOpenDisplay(nullptr)) {
  if (!display_) return;
  Display* const display = display_.get();
  // The root's new size comes as its ConfigureNotify; monitors and modes as
  // RandR's events.
  XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
  int error = 0;
  if (XRRQueryExtension(display, &randrEvent_, &error) != 0) {
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    randrEvent_ = -1;
  }
  XFlush(display);
}

// Defaulted here, where Connection is complete, as unique_ptr needs to delete it.
ScreenWatch::~ScreenWatch() = default;

bool ScreenWatch::Changed() {
  if (!display_) return false;
  Display* const display = display_.get();
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display)) {
      changed = true;
    } else if (randrEvent_ >= 0 &&
               (event.type == randrEvent_ + RRScreenChangeNotify || event.type == randrEvent_ + RRNotify)) {
      changed = true;
    }
  }
  return changed;
}

}  // namespace vintrel::linux_backend
