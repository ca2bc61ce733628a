/*
 * Chooses the native window class for a form from its description.
 */
#include "platform/windows/form_window.h"

namespace vintrel::windows_backend {

std::unique_ptr<FormWindow> CreateFormWindow(const FormDescription& description, void* instance,
                                             NativeFormEvents events) {
  if (NativeFormKindOf(description) == NativeFormKind::Dialog) {
    return CreateDialogWindow(description, instance, std::move(events));
  }
  // Every kind other than Dialog ends up here, including one added later.
  return CreateSaverWindow(description, instance, std::move(events));
}

}  // namespace vintrel::windows_backend
