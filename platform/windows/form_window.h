#pragma once
// A form's native window on Win32: the borderless saver window
// (saver_window.cpp), or a dialog built from the form's description
// (dialog_window.cpp). What both share is in window_parts.h.
//
// Window procedures never run the program: clicks and close requests go to
// the forms layer's events, which only queue them, and the runtime runs them
// once the message has been dispatched. Anything thrown inside a window
// procedure is kept and handed out by TakeFailure.

#include <exception>
#include <memory>
#include <utility>

#include "platform/forms.h"
#include "platform/native_form.h"

namespace vintrel::windows_backend {

class FormWindow : public NativeForm {
 public:
  // Dialog windows take their keys (Tab, Enter, Escape) through the dialog
  // manager; returns whether the message was theirs.
  virtual bool TranslateDialogMessage(void* message) = 0;

  [[nodiscard]] std::exception_ptr TakeFailure() { return std::exchange(failure_, nullptr); }

  // While a message box is up: a window that covers the screen (with a
  // full-screen display device over it) gets out of the way, so that the box
  // can be seen and answered, and comes back afterwards. Others stay.
  virtual void StepAside() {}
  virtual void StepBack() {}

 protected:
  void KeepFailure(std::exception_ptr failure) {
    if (!failure_) {
      failure_ = std::move(failure);
    }
  }

 private:
  std::exception_ptr failure_;
};

// The window for a form, hidden; raises 68 "Device unavailable" when it
// can't be created. `instance` is the module holding the icon resource (id 1).
std::unique_ptr<FormWindow> CreateFormWindow(const FormDescription& description, void* instance,
                                             NativeFormEvents events);

// The two kinds, for CreateFormWindow.
std::unique_ptr<FormWindow> CreateSaverWindow(const FormDescription& description, void* instance,
                                              NativeFormEvents events);
std::unique_ptr<FormWindow> CreateDialogWindow(const FormDescription& description, void* instance,
                                               NativeFormEvents events);

}  // namespace vintrel::windows_backend
