#include "platform/linux/dialog/gtk_toolkit.h"

#include "platform/linux/dialog/gtk_dialog.h"

namespace vintrel::linux_backend {

const DialogToolkit& GtkDialogToolkit() {
  static constexpr DialogToolkit kToolkit{&CreateGtkDialog, &RunGtkIteration, &RunWaitingGtkEvents};
  return kToolkit;
}

}  // namespace vintrel::linux_backend
