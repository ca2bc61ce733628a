#pragma once
// The forms part of the runtime, written once for every backend: load, show
// and unload with their events, the Cancel of an unload and its guard
// against re-entry, "is loaded", the window handle, control texts, and the
// routing of what native windows report (clicks, close requests) to the
// forms. A backend derives from FormsRuntime and supplies the native window
// for a form's description, plus the rest of the Runtime (runtime.h).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_form.h"
#include "platform/runtime.h"

namespace vintrel {

class FormsRuntime : public Runtime {
 public:
  FormsRuntime() = default;
  ~FormsRuntime() override = default;

  // Creates the native window unless the form is loaded, then raises
  // Form_Load. The form counts as loaded while its Load event runs (it may
  // show itself from there) and stays loaded if the event fails. A window
  // that can't be created raises the backend's error (68 "Device
  // unavailable") and leaves the form unloaded.
  void Load(Form& form) override;
  // Loads the form first if it is not loaded, then shows its window.
  void Show(Form& form) override;
  // Raises Form_Unload, then destroys the window unless the event set Cancel.
  // Nothing happens for a form that is not loaded, or whose Unload event is
  // already running (an Unload event that unloads its own form).
  void Unload(Form& form) override;
  [[nodiscard]] bool IsLoaded(const Form& form) const override;
  // 0 for a form that is not loaded.
  [[nodiscard]] WindowHandle hWnd(const Form& form) const override;
  // Raise 364 "Object was unloaded" for a form that is not loaded and 730
  // "Control not found" for a control its description does not have.
  [[nodiscard]] std::string ControlText(const Form& form, std::string_view control) const override;
  void SetControlText(Form& form, std::string_view control, std::string_view text) override;

 protected:
  // --- what the backend supplies ------------------------------------------------
  // The native window of a form, hidden. It reports through `events`, which
  // stay valid as long as the window does. Throws vintrel::Error (68 "Device
  // unavailable") when the window can't be created.
  virtual std::unique_ptr<NativeForm> CreateNativeForm(const FormDescription& description,
                                                       NativeFormEvents events) = 0;

  // --- for the backend's event loop ---------------------------------------------
  // Runs the clicks and close requests native windows have reported, in the
  // order they came, those reported meanwhile included. What the events
  // raise (an Error, ProcessEnd) leaves through here.
  void RunReportedEvents();
  [[nodiscard]] bool AnyFormLoaded() const { return !loaded_.empty(); }
  // The loaded forms, in load order.
  [[nodiscard]] std::vector<Form*> LoadedForms() const;
  // The native window of a loaded form; null for a form that is not loaded.
  [[nodiscard]] NativeForm* NativeOf(const Form& form) const;
  // Destroys every native window without raising any event. A backend
  // whose windows live on something of its own (a video subsystem) calls it
  // from its destructor, before that goes.
  void DestroyNativeForms() noexcept;

 private:
  struct LoadedForm {
    Form* form = nullptr;
    std::unique_ptr<NativeForm> native;
    bool unloading = false;  // its Unload event is running
    std::uint64_t serial = 0;  // which load: events of an earlier one are dropped
  };

  [[nodiscard]] LoadedForm* Find(const Form& form) const;
  [[nodiscard]] const LoadedForm& RequireControl(const Form& form, std::string_view control) const;
  NativeFormEvents EventsFor(Form& form, std::uint64_t serial);
  [[nodiscard]] bool IsLoadedAs(const Form& form, std::uint64_t serial) const;

  // Owned one by one, so that an entry stays put while events load and
  // unload other forms.
  std::vector<std::unique_ptr<LoadedForm>> loaded_;
  std::deque<std::function<void()>> reported_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace vintrel
