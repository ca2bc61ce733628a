/*
 * Turns the environment's wish for a display into an opened DisplayPath. A wish made by hand is
 * binding: Wayland that can't be connected raises an error, while Automatic falls back to the X11
 * source. The same request can be passed on to GDK through its own variable, which Automatic
 * leaves alone.
 */
#include "platform/linux/window/display_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_display_path.h"

namespace vintrel::linux_backend {

// The match is exact and case-sensitive: "Wayland" gives nullopt, not DisplayRequest::Wayland.
std::optional<DisplayRequest> DisplayRequestFrom(std::string_view text) {
  if (text.empty()) return DisplayRequest::Automatic;
  if (text == "x11") return DisplayRequest::X11;
  if (text == "wayland") return DisplayRequest::Wayland;
  if (text == "wayland-toplevel") return DisplayRequest::WaylandToplevel;
  return std::nullopt;
}

DisplayRequest RequestedDisplay() {
  const char* text = std::getenv(kDisplayVariable);
  const std::optional<DisplayRequest> request = DisplayRequestFrom(text != nullptr ? text : "");
  // `text` can't be null in here: an unset variable was read as "", which is Automatic.
  if (!request) {
    std::fprintf(stderr, "vintrel: %s=%s is none of x11, wayland, wayland-toplevel: the display is chosen as if unset\n",
                 kDisplayVariable, text);
    return DisplayRequest::Automatic;
  }
  return *request;
}

std::unique_ptr<DisplayPath> OpenDisplayPath(DisplayRequest request, const X11PathSource& x11,
                                             std::function<const DialogToolkit*()> boxes) {
  if (request == DisplayRequest::X11) {
    return x11(std::nullopt);
  }
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  // Unset and empty count the same. A request by hand skips this test, so that a failed connection
  // is reported instead of turning into X11.
  if (request == DisplayRequest::Automatic && (waylandDisplay == nullptr || *waylandDisplay == '\0')) {
    return x11(std::nullopt);
  }
  std::string why;
  std::shared_ptr<wayland::Display> display = wayland::Display::Connect(nullptr, why);
  if (!display) {
    if (request == DisplayRequest::Automatic) {
      return x11(std::nullopt);
    }
    throw RuntimeError(kErrDeviceUnavailable, why);
  }
  // Automatic and Wayland both ask for LayerOverlay; the path's constructor swaps it where the
  // compositor has no layer shell.
  return std::make_unique<WaylandDisplayPath>(std::move(display), request == DisplayRequest::WaylandToplevel
                                                                      ? wayland::Shell::FullScreenToplevel
                                                                      : wayland::Shell::LayerOverlay,
                                              std::move(boxes));
}

void SteerDialogToolkit(DisplayRequest request) {
  const bool overwrite = false;  // a GDK_BACKEND the user set stands
  if (request == DisplayRequest::X11) {
    setenv("GDK_BACKEND", "x11", overwrite);
  } else if (request == DisplayRequest::Wayland || request == DisplayRequest::WaylandToplevel) {
    // Without overwrite, even a GDK_BACKEND set to an empty string stays as it is.
    setenv("GDK_BACKEND", "wayland", overwrite);
  }
}

}  // namespace vintrel::linux_backend
