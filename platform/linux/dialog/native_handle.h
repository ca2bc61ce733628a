#pragma once
// The handle a GTK window shows the forms layer. Kept apart because the X11
// headers define macros (None, Status, ...) that clash with ordinary names.

#include <gtk/gtk.h>

#include "platform/types.h"

namespace vintrel::linux_backend {

// The X window id of a realised window on X11; the widget's address
// elsewhere. Never 0.
[[nodiscard]] WindowHandle NativeHandleOf(GtkWidget* window);

}  // namespace vintrel::linux_backend
