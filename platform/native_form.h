#pragma once
// What the forms layer needs of a backend's native window, and what the
// window tells the layer. The saver window (a plain full-screen window) and
// the setup dialog (built from its description) each implement it on every
// backend.

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms.h"
#include "platform/types.h"

namespace vintrel {

// The two native windows a description can ask for, told apart by one rule
// for every backend: a form without a frame is the full-screen saver
// window, a framed one a dialog built from its description.
enum class NativeFormKind { SaverWindow, Dialog };

[[nodiscard]] constexpr NativeFormKind NativeFormKindOf(const FormDescription& description) noexcept {
  return description.Border == BorderStyle::None ? NativeFormKind::SaverWindow : NativeFormKind::Dialog;
}

// Reported by a native window from inside its own event handling. The forms
// layer only queues them and runs them once the native event is done, so a
// native callback never runs the program (and no exception ever crosses a C
// or Win32 callback frame).
struct NativeFormEvents {
  std::function<void(std::string_view controlName)> Click;  // a command button, Enter, Escape
  std::function<void()> CloseRequest;                        // the close box, the window manager, the system
};

class NativeForm {
 public:
  NativeForm() = default;
  NativeForm(const NativeForm&) = delete;
  NativeForm& operator=(const NativeForm&) = delete;
  virtual ~NativeForm() = default;  // destroys the native window

  // The window's handle as the platform knows it; never 0.
  [[nodiscard]] virtual WindowHandle Handle() const = 0;
  // Shows the window, not modal.
  virtual void Show() = 0;
  // A control's text: a text box's text, a label's or button's caption. The
  // layer asks only for controls the form's description has.
  [[nodiscard]] virtual std::string ControlText(std::string_view control) const = 0;
  virtual void SetControlText(std::string_view control, std::string_view text) = 0;
};

}  // namespace vintrel
