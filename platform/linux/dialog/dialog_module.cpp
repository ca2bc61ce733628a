// The dialog module the program loads beside itself the first time a dialog
// opens (dialog_toolkit.h): the GTK dialog, and nothing else exported.

#include "platform/linux/dialog/gtk_toolkit.h"

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::DialogToolkit* vintrel_dialog_toolkit() {
  return &vintrel::linux_backend::GtkDialogToolkit();
}
