/*
 * Subscribes to the root window's changes on a second connection, then drains that connection's
 * queue when asked.
 */
#include "platform/linux/x11/screen_watch.h"

#include "platform/linux/x11/owned_display.h"

#include <X11/extensions/Xrandr.h>

namespace vintrel::linux_backend {

struct ScreenWatch::Connection {
  OwnedDisplay display = OpenOwnDisplay();
  int randrEvent = -1;
};

ScreenWatch::ScreenWatch() : x_(std::make_unique<Connection>()) {
  if (!x_->display) return;
  Display* const display = x_->display.get();
  // The root's new size comes as its ConfigureNotify; monitors and modes as
  // RandR's events.
  XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
  int event = 0, error = 0;
  if (XRRQueryExtension(display, &event, &error) != 0) {
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    x_->randrEvent = event;
  }
  // Unflushed, the selections could wait in Xlib's buffer, and changes made before they were sent
  // would go untold.
  XFlush(display);
}

ScreenWatch::~ScreenWatch() = default;

bool ScreenWatch::Changed() {
  if (!x_->display) return false;
  Display* const display = x_->display.get();
  // RandR's event codes start at a base the server assigns: with base 89, RRScreenChangeNotify is
  // 89 and RRNotify, which carries both CRTC and output changes, is 90. At -1 none is matched.
  const int randr = x_->randrEvent;
  bool changed = false;
  // Empties the queue rather than stopping at the first match, so several events from one change
  // give a single true.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display)) {
      changed = true;
    } else if (randr >= 0 && (event.type == randr + RRScreenChangeNotify || event.type == randr + RRNotify)) {
      changed = true;
    }
  }
  return changed;
}

}  // namespace vintrel::linux_backend
