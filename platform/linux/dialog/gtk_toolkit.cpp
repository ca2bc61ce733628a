/*
 * Gathers the GTK functions into one constant table.
 */
#include "platform/linux/dialog/gtk_toolkit.h"

#include "platform/linux/dialog/gtk_dialog.h"
#include "platform/linux/dialog/gtk_message_box.h"

namespace vintrel::linux_backend {

const DialogToolkit& GtkDialogToolkit() {
  // Filled by position: both event functions share a type, so swapping them would still compile.
  static constexpr DialogToolkit kToolkit{kDialogModuleMark, &CreateGtkDialog, &RunGtkIteration, &RunWaitingGtkEvents,
                                            &ShowGtkMessageBox};
  return kToolkit;
}

}  // namespace vintrel::linux_backend
