#pragma once
// Which display path the saver takes. By default Wayland where a compositor
// answers on $WAYLAND_DISPLAY, X11 otherwise; VINTREL_DISPLAY chooses by
// hand: "x11", "wayland" (layer-shell overlays where the compositor has the
// layer shell, full-screen toplevels where not) or "wayland-toplevel"
// (full-screen toplevels even where there is a layer shell). A hosted run
// (XScreenSaver) is always X11's.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/window/display_path.h"
#include "platform/linux/window/x11_path_source.h"

namespace vintrel::linux_backend {

enum class DisplayRequest { Automatic, X11, Wayland, WaylandToplevel };

inline constexpr const char* kDisplayVariable = "VINTREL_DISPLAY";

// What VINTREL_DISPLAY's text asks for: empty is Automatic; text it doesn't
// know, none.
std::optional<DisplayRequest> DisplayRequestFrom(std::string_view text);

// The request the environment makes; text it doesn't know is said once on
// standard error and taken as Automatic.
DisplayRequest RequestedDisplay();

// The path asked for. Raises 68 "Device unavailable" when Wayland is asked
// for by hand and no compositor answers (saying why); automatically, that
// is X11's path, from `x11` (which raises 68 when it can't be had).
// `boxes` gives the dialog toolkit that shows Wayland's message boxes (null:
// none can be had).
std::unique_ptr<DisplayPath> OpenDisplayPath(DisplayRequest request, const X11PathSource& x11,
                                             std::function<const DialogToolkit*()> boxes = {});

// The setup dialog's toolkit (GTK) shows on the display asked for by hand:
// GDK_BACKEND, unless already set, before the toolkit starts.
void SteerDialogToolkit(DisplayRequest request);

}  // namespace vintrel::linux_backend
