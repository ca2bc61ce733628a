#pragma once
// The GTK dialog as the Linux runtime's dialog toolkit.

#include "platform/linux/dialog/dialog_toolkit.h"

namespace vintrel::linux_backend {

// Linked in: for the dialog module, and for tests that link GTK themselves.
const DialogToolkit& GtkDialogToolkit();

// A source that gives the linked-in toolkit.
inline DialogToolkitSource LinkedGtkDialogs() {
  return []() -> const DialogToolkit& { return GtkDialogToolkit(); };
}

}  // namespace vintrel::linux_backend
