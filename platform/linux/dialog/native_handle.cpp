/*
 * Picks a window's handle at run time: the X id needs a realised window on an X11 display,
 * otherwise the widget pointer serves.
 */
#include "platform/linux/dialog/native_handle.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vintrel::linux_backend {

WindowHandle NativeHandleOf(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  if (GdkWindow* native = gtk_widget_get_window(window); native != nullptr && GDK_IS_X11_WINDOW(native)) {
    return static_cast<WindowHandle>(gdk_x11_window_get_xid(native));
  }
#endif
  return reinterpret_cast<WindowHandle>(window);
}

}  // namespace vintrel::linux_backend
