#pragma once
// The two ways a presenter takes in the X server's events: what has already
// arrived, and what arrives while a shared image's put is still being read.

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "platform/linux/x11/x11_error_trap.h"
#include "platform/linux/x11/x11_image.h"

namespace vintrel::linux_backend {

// Hands each event that has arrived to `handle`, without waiting.
template <class Handle>
void ReadPendingEvents(Display* display, Handle&& handle) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    handle(event);
  }
}

// Until the server has done with `image` (no image, or one not busy, is done
// already), handing other events to `handle` meanwhile; false when the server
// did not answer within `patience`.
template <class Handle>
bool WaitUntilPutDone(Display* display, X11Image* image, int completionEvent, const XErrorTrap& errors,
                      std::chrono::milliseconds patience, Handle&& handle) {
  if (image == nullptr || !image->Busy()) return true;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == completionEvent) {
        image->NoteDone();
        return true;
      }
      handle(event);
    }
    // An error for the put (the window went away) comes instead of the
    // completion.
    if (errors.LastError() != 0) {
      image->NoteDone();
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count())) == 0) return false;
  }
}

}  // namespace vintrel::linux_backend
