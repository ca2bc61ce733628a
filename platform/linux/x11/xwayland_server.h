#pragma once
// Whether an X server is XWayland, the X server of a Wayland session. It
// knows where the pointer is only while one of its windows has it: until the
// compositor gives it the pointer, the position it tells is the last one it
// knew (or the middle of its screen), and it jumps to the real one, with no
// motion event, when the pointer first enters one of its windows.

#include <X11/Xlib.h>

namespace vintrel::linux_backend {

// Asks the server its extensions and its RandR outputs, adding each request
// that waited for an answer to `roundTrips`.
bool IsXWaylandServer(Display* display, long& roundTrips);

}  // namespace vintrel::linux_backend
