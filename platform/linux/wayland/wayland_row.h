#pragma once
// The Wayland rows of the table of display paths: the saver's surfaces as
// layer-shell overlays (where the compositor has no layer shell, full-screen
// toplevels), or as full-screen toplevels even where it has one.

#include <memory>

#include "platform/linux/display/display_paths.h"
#include "platform/linux/wayland/wayland_output_surface.h"

namespace vintrel::linux_backend {

// "wayland" (LayerOverlay, tried automatically where $WAYLAND_DISPLAY is
// set) or "wayland-toplevel" (FullScreenToplevel, by hand only).
std::unique_ptr<DisplayPathRow> WaylandRow(wayland::Shell shell);

}  // namespace vintrel::linux_backend
