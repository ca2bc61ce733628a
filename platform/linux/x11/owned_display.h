#pragma once
// A connection to the X server of the process's own, closed when its owner
// goes. The presenter, the input source, the message box, the monitor list
// and the look for a host's window each open one, so that nothing they do
// waits on or disturbs the display path's connection, where the saver's
// windows and their events are.

#include <memory>
#include <string>

#include <X11/Xlib.h>

namespace vintrel::linux_backend {

struct DisplayCloser {
  void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};
using OwnedDisplay = std::unique_ptr<Display, DisplayCloser>;

// The display $DISPLAY names; empty when there is none to reach.
OwnedDisplay OpenOwnDisplay();

// That display as messages name it: the X display ":1" (DISPLAY), or an X
// display (DISPLAY is not set).
std::string NamedXDisplay();

}  // namespace vintrel::linux_backend
