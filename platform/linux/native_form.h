#pragma once
// What the Linux forms layer needs of a native window: the saver window
// (SDL) and the setup dialog (GTK) each implement it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace vintrel::linux_backend {

// Callbacks from a native window into the forms layer. They may throw
// (vintrel::Error, vintrel::ProcessEnd): a native window never lets an
// exception cross a C callback frame; it stores it and rethrows it from the
// call that runs its event loop.
struct NativeFormEvents {
  std::function<void(std::string_view controlName)> Click;  // a command button, Enter, Escape
  std::function<void()> CloseRequest;                        // the close box or the window manager
};

class NativeForm {
 public:
  NativeForm() = default;
  NativeForm(const NativeForm&) = delete;
  NativeForm& operator=(const NativeForm&) = delete;
  virtual ~NativeForm() = default;  // destroys the native window

  [[nodiscard]] virtual WindowHandle Handle() const = 0;
  virtual void Show() = 0;
  [[nodiscard]] virtual std::string ControlText(std::string_view control) const = 0;
  virtual void SetControlText(std::string_view control, std::string_view text) = 0;
};

}  // namespace vintrel::linux_backend
