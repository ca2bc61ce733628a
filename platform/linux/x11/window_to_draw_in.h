#pragma once
// What the presenters need to know of the window they draw into, and the
// checks they share: it is there, it has pixels, and they are true colour.

#include <string>

#include <X11/Xlib.h>

#include "platform/linux/scaling/surface_scaler.h"
#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {

struct WindowToDrawIn {
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int width = 0, height = 0;
};

// Throws vintrel::Error (D3DERR_NOTAVAILABLE), naming the reason, when the
// window isn't there, is InputOnly or its pixels index a colour map.
WindowToDrawIn InspectWindowToDrawIn(Display* display, const XErrorTrap& errors, Window window);

// 8-bit red, green, blue as a pixel of a true-colour visual; bits of no
// channel (alpha, in a 32-bit visual) are set, so the pixel is opaque.
SurfaceScaler::MapRgb PixelMapOf(const Visual* visual, int depth);

[[noreturn]] void NotAvailable(const std::string& what);

}  // namespace vintrel::linux_backend
