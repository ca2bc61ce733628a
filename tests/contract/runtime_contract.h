#pragma once
// The contract every Runtime keeps, as cases that run against each backend
// that can run here: the test backend, the Linux runtime on an X display and
// the Windows runtime under Wine. A difference between backends is a failing
// case. Plain C++ with no test framework (tests/support/findings.h), so that
// the Windows checks program (mingw, no GoogleTest) runs the very same cases.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.h"
#include "platform/runtime.h"
#include "tests/support/findings.h"

namespace vintrel::contract {

// One backend's runtime, with what only the backend knows how to do: act on
// a window as its user or the system would, and what the process's own facts
// must be.
class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  virtual Runtime& TheRuntime() = 0;
  // The close box, the window manager or the system asks the window of a
  // loaded form to close.
  virtual void RequestClose(Form& form) = 0;
  // A command button of a loaded dialog is clicked.
  virtual void PressButton(Form& form, std::string_view control) = 0;
  // Passes of the event pump until done() holds or some seconds have gone by;
  // whether done() holds. What the pump raises leaves through here.
  virtual bool PumpUntil(const std::function<bool()>& done);

  // An application name of this run's own for the settings cases; the host
  // removes what was stored under it.
  [[nodiscard]] virtual std::string SettingsApplication() const = 0;
  [[nodiscard]] virtual std::string ExpectedCommand() const = 0;
  [[nodiscard]] virtual std::string ExpectedAppPath() const = 0;
  [[nodiscard]] virtual std::string ExpectedAppExeName() const = 0;
};

struct Case {
  const char* Name;
  void (*Run)(Host& host, Findings& findings);
};

// Every case, each to run on a host of its own.
const std::vector<Case>& Cases();

// The dialog the cases use: a label, a text box, a default and a cancel
// button, as the setup dialog has.
inline constexpr std::string_view kLabel = "lblValue";
inline constexpr std::string_view kTextBox = "txtValue";
inline constexpr std::string_view kOkButton = "cmdOK";
inline constexpr std::string_view kCancelButton = "cmdCancel";
inline constexpr std::string_view kLabelText = "A value:";
inline constexpr std::string_view kOkText = "OK";
inline constexpr std::string_view kCancelText = "Cancel";

}  // namespace vintrel::contract
