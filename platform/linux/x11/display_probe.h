#pragma once
// Whether the X display a connection would go to answers at all. Xlib waits
// for the server's first answer without end: a server that takes the
// connection and never answers (frozen, or no X server behind the socket)
// would hold the program for ever. A probe sends the connection's opening
// request itself and waits a bounded time for any answer.

#include <chrono>
#include <string>
#include <string_view>

namespace vintrel::linux_backend {

// Empty when the display named `display` (as $DISPLAY names it: [host]:n[.s])
// answered, can't be reached (Xlib then says so at once) or is of a form
// the probe does not know; otherwise why it is given up.
std::string DisplayThatDoesNotAnswer(std::string_view display, std::chrono::milliseconds patience);

// How long a display may take to answer before it is given up.
inline constexpr std::chrono::milliseconds kDisplayPatience{5000};

}  // namespace vintrel::linux_backend
