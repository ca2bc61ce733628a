/*
 * Shows a modal message box and blocks in GTK's nested dialog loop until something answers it. The
 * key handler and the descriptor watch both end that loop by sending a dialog response. The
 * response value then decides between Ok and Woken.
 */
#include "platform/linux/dialog/gtk_message_box.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/error.h"
#include "platform/linux/dialog/gtk_loop_internal.h"

namespace vintrel::linux_backend {
namespace {

// GTK's own response ids are negative, so a positive one can't be mistaken for the button or the
// close box.
constexpr gint kWokenResponse = 1;

// Keys answer the box by their values, not GTK's bindings (see gtk_dialog.cpp).
gboolean OnKeyPress(GtkWidget* box, GdkEventKey* event, gpointer) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_Escape:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean OnWake(gint, GIOCondition, gpointer box) {
  gtk_dialog_response(GTK_DIALOG(box), kWokenResponse);
  return G_SOURCE_REMOVE;
}

}  // namespace

MessageBoxAnswer ShowGtkMessageBox(const MessageBoxRequest& request) {
  try {
    EnsureGtkStarted();
  } catch (const Error&) {
    return MessageBoxAnswer::NoDisplay;
  }
  std::string text;
  for (const std::string& line : request.Lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                          text.c_str());
  const std::string title(request.Title);
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  g_signal_connect(box, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  const guint wake = request.Wake >= 0 ? g_unix_fd_add(request.Wake, G_IO_IN, OnWake, box) : 0;
  const gint response = gtk_dialog_run(GTK_DIALOG(box));
  // After a wake the source has already gone through G_SOURCE_REMOVE, and GLib complains when
  // asked to remove it twice.
  if (wake != 0 && response != kWokenResponse) {
    g_source_remove(wake);
  }
  gtk_widget_destroy(box);
  // The compositor hears of it before the saver comes back.
  while (gtk_events_pending() != FALSE) {
    gtk_main_iteration_do(FALSE);
  }
  gdk_display_flush(gdk_display_get_default());
  return response == kWokenResponse ? MessageBoxAnswer::Woken : MessageBoxAnswer::Ok;
}

}  // namespace vintrel::linux_backend
