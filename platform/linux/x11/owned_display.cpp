/*
 * Opens a connection to the display the environment names and words that display for messages,
 * treating an empty DISPLAY like an unset one.
 */
#include "platform/linux/x11/owned_display.h"

#include <cstdlib>

namespace vintrel::linux_backend {

OwnedDisplay OpenOwnDisplay() { return OwnedDisplay(XOpenDisplay(nullptr)); }

std::string NamedXDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' ? "the X display \"" + std::string(display) + "\" (DISPLAY)"
                                                 : std::string("an X display (DISPLAY is not set)");
}

}  // namespace vintrel::linux_backend
