#pragma once
// A form's native window: the borderless saver window, or a dialog built from
// the form's description (twips turned into pixels at the system's DPI).
//
// Window procedures never run the program: clicks and close requests are
// handed to the events, which only queue them for the runtime to run after
// the message has been dispatched. Anything thrown inside a window procedure
// is kept and handed out by TakeFailure.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forms.h"
#include "platform/types.h"

namespace vintrel::windows_backend {

struct FormWindowEvents {
  std::function<void(std::string controlName)> Click;  // a command button, Enter or Escape
  std::function<void()> CloseRequest;                  // the close box, Alt+F4, a close from outside
};

class FormWindow {
 public:
  FormWindow() = default;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  virtual ~FormWindow() = default;  // destroys the native window

  [[nodiscard]] virtual WindowHandle Handle() const = 0;
  virtual void Show() = 0;
  // Dialog windows take their keys (Tab, Enter, Escape) through the dialog
  // manager; returns whether the message was theirs.
  virtual bool TranslateDialogMessage(void* message) = 0;
  // Throws vintrel::Error for a control the form does not have.
  [[nodiscard]] virtual std::string ControlText(std::string_view control) const = 0;
  virtual void SetControlText(std::string_view control, std::string_view text) = 0;

  [[nodiscard]] std::exception_ptr TakeFailure() { return std::exchange(failure_, nullptr); }

 protected:
  void KeepFailure(std::exception_ptr failure) {
    if (!failure_) {
      failure_ = std::move(failure);
    }
  }

 private:
  std::exception_ptr failure_;
};

// The window for a form; throws vintrel::Error when it can't be created.
// `instance` is the module holding the icon resource (id 1).
std::unique_ptr<FormWindow> CreateFormWindow(const FormDescription& description, void* instance,
                                             FormWindowEvents events);

}  // namespace vintrel::windows_backend
