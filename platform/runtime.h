#pragma once
// The forms-and-runtime side of the platform boundary. One Runtime serves one
// process. The portable pieces are written once: the conversions, the random
// sequence and the bounded array beside this header, and the forms
// bookkeeping in forms_runtime.h. A backend derives from FormsRuntime and
// provides only what is native, each with the errors it raises:
//
//   CreateNativeForm   the hidden native window of a form's description
//                      (native_form.h): 68 "Device unavailable" when it
//                      can't be created
//   RunWhileFormsLoaded, DoEvents
//                      waiting for and handling native events, then
//                      RunReportedEvents; they raise nothing of their own,
//                      but pass on whatever the program's event handlers
//                      raise (an Error, ProcessEnd)
//   MsgBox             the modal box; raises nothing (where no box can be
//                      shown the prompt goes to the process's error output)
//   GetSetting, SaveSetting
//                      the per-user store: 5 "Invalid procedure call or
//                      argument" for a name or value the store can't hold,
//                      75 "Path/File access error" when it can't be read or
//                      written; an absent key is no error
//   Command, AppPath, AppExeName
//                      the process's own facts; raise nothing
//   NewDirectX8, NewD3DX8
//                      the platform's DirectX objects; raise nothing (their
//                      operations raise DirectX statuses, directx.h)
//   Random             the one random sequence of the process
//   End                throws ProcessEnd
//
// The error numbers and texts are in error.h.

#include <memory>
#include <string>
#include <string_view>

#include "platform/directx.h"
#include "platform/forms.h"
#include "platform/random.h"
#include "platform/types.h"

namespace vintrel {

// What the program tells the layer about itself when it starts.
struct ProjectDescription {
  std::string Title;  // the title of every message box
};

class Runtime {
 public:
  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  virtual ~Runtime() = default;

  // --- Forms -----------------------------------------------------------------
  // What each does, and raises, is said in forms_runtime.h, which
  // implements them for every backend.
  virtual void Load(Form& form) = 0;
  virtual void Show(Form& form) = 0;
  virtual void Unload(Form& form) = 0;
  [[nodiscard]] virtual bool IsLoaded(const Form& form) const = 0;
  [[nodiscard]] virtual WindowHandle hWnd(const Form& form) const = 0;
  // The text of a control of a loaded form (a text box's text, a caption).
  [[nodiscard]] virtual std::string ControlText(const Form& form, std::string_view control) const = 0;
  virtual void SetControlText(Form& form, std::string_view control, std::string_view text) = 0;
  // Runs the layer's event loop until no form is loaded.
  virtual void RunWhileFormsLoaded() = 0;

  // --- Message box -----------------------------------------------------------
  // Modal, the prompt, one OK button, no icon, the project's title; returns
  // once dismissed.
  virtual void MsgBox(std::string_view prompt) = 0;

  // --- Per-user settings store ---------------------------------------------------
  // The stored text, or defaultValue when the key is absent.
  [[nodiscard]] virtual std::string GetSetting(std::string_view application, std::string_view section,
                                               std::string_view key, std::string_view defaultValue) = 0;
  virtual void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                           std::string_view value) = 0;

  // --- The program ---------------------------------------------------------------
  // The command-line text after the program's own name.
  [[nodiscard]] virtual std::string Command() const = 0;
  // The executable's folder without a trailing separator (a root keeps one).
  [[nodiscard]] virtual std::string AppPath() const = 0;
  // The executable's file name without folder and extension.
  [[nodiscard]] virtual std::string AppExeName() const = 0;

  // One pass of the event pump: handles every waiting message, which may run
  // event handlers, then returns.
  virtual void DoEvents() = 0;

  virtual RandomSequence& Random() = 0;

  // Creating objects of the registered platform classes.
  virtual std::shared_ptr<DirectX8> NewDirectX8() = 0;
  virtual std::shared_ptr<D3DX8> NewD3DX8() = 0;

  // Ends the process at once by throwing ProcessEnd, which unwinds to the
  // backend's entry point; no Unload event runs on the way and every object
  // still held is released.
  [[noreturn]] virtual void End() = 0;
};

}  // namespace vintrel
