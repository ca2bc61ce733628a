#include "platform/linux/x11/x11_idle_source.h"

#include <X11/extensions/scrnsaver.h>
#include <sys/socket.h>

#include <string>

namespace vintrel::linux_backend {
namespace {

// Xlib's own says this in several lines, and then ends the process; the
// watcher says it once and ends as it means to.
int QuietAboutLostConnection(Display*) { return 0; }

}  // namespace

X11IdleSource::X11IdleSource(std::chrono::seconds idleTime, idle::IdleListener& listener)
    : display_(OpenOwnDisplay()), listener_(listener) {
  if (!display_) {
    throw idle::IdleWatchFailure(idle::kStatusSessionLost, "can't open " + NamedXDisplay());
  }
  int errorBase = 0;
  if (XScreenSaverQueryExtension(display_.get(), &notifyEvent_, &errorBase) == 0) {
    throw idle::IdleWatchFailure(idle::kStatusSessionLost,
                                 NamedXDisplay() + " has no MIT-SCREEN-SAVER extension to tell idle time");
  }
  if (idleTime > kLongestTimer) {
    throw idle::IdleWatchFailure(
        idle::kStatusBadRequest,
        "the idle time " + std::to_string(idleTime.count()) +
            " is beyond what the X server's timer counts: give at most 32767 seconds on X11");
  }
  XSetIOErrorHandler(&QuietAboutLostConnection);
  XSetIOErrorExitHandler(display_.get(), &OnConnectionLost, this);
  XGetScreenSaver(display_.get(), &users_.timeout, &users_.interval, &users_.preferBlanking,
                  &users_.allowExposures);
  XSetScreenSaver(display_.get(), static_cast<int>(idleTime.count()), 0, DontPreferBlanking,
                  DontAllowExposures);
  for (int screen = 0; screen < ScreenCount(display_.get()); ++screen) {
    XScreenSaverSelectInput(display_.get(), RootWindow(display_.get(), screen), ScreenSaverNotifyMask);
  }
  XSync(display_.get(), False);
  if (lost_) {
    ThrowLost();
  }
}

X11IdleSource::~X11IdleSource() {
  if (!lost_) {
    XSetScreenSaver(display_.get(), users_.timeout, users_.interval, users_.preferBlanking,
                    users_.allowExposures);
    XSync(display_.get(), False);
  }
}

void X11IdleSource::OnConnectionLost(Display*, void* self) {
  // Xlib goes on with the connection marked dead instead of ending the
  // process; Dispatch then says so.
  static_cast<X11IdleSource*>(self)->lost_ = true;
}

void X11IdleSource::ThrowLost() const {
  throw idle::IdleWatchFailure(idle::kStatusSessionLost, NamedXDisplay() + " went away");
}

int X11IdleSource::Descriptor() const { return ConnectionNumber(display_.get()); }

void X11IdleSource::BeforeWait() {
  if (!lost_) {
    XFlush(display_.get());
  }
  if (lost_) {
    ThrowLost();
  }
}

void X11IdleSource::Dispatch() {
  // A connection the server closed reads as its end, before Xlib is asked.
  char next = 0;
  if (::recv(Descriptor(), &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
    lost_ = true;
  }
  while (!lost_ && XPending(display_.get()) > 0) {
    XEvent event;
    XNextEvent(display_.get(), &event);
    if (event.type != notifyEvent_ + ScreenSaverNotify) {
      continue;
    }
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    // "xset s activate" comes on forced: the user asks for the saver now.
    if (notify.state == ScreenSaverOn) {
      listener_.UserIdle();
    } else if (notify.state == ScreenSaverOff) {
      listener_.UserActive();
    }
  }
  if (lost_) {
    ThrowLost();
  }
}

}  // namespace vintrel::linux_backend
