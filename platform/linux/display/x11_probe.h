#pragma once
// Whether the X display a connection would go to answers at all. Xlib waits
// for the server's first answer without end: a server that takes the
// connection and never answers (frozen, or no X server behind the socket)
// would hold the program for ever. A probe sends the connection's opening
// request itself, waits a bounded time for any answer, and hangs up.

#include <chrono>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

enum class DisplayAnswer {
  Accepted,   // the connection was taken: the authority file's cookie held
  Refused,    // an answer all the same (Xlib then says why)
  Silent,     // the connection was taken and nothing came within the time
  Unreached,  // nothing there, or a form of display the probe does not know
};

// The display named `display` (as $DISPLAY names it: [host]:n[.s]), asked
// with the cookie Xlib would send (MIT-MAGIC-COOKIE-1 from $XAUTHORITY or
// ~/.Xauthority), so that a server that checks sees a proper client.
DisplayAnswer ProbeDisplay(std::string_view display, std::chrono::milliseconds patience);

// Empty unless the display is Silent, or the authority file is no file Xlib
// could read without waiting for ever (a FIFO); then why it is given up.
std::string DisplayThatDoesNotAnswer(std::string_view display, std::chrono::milliseconds patience);

}  // namespace vintrel::linux_backend
