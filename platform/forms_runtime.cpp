/*
 * Keeps one entry per loaded form, found by the form's address, and raises the form's events
 * around creating and destroying its native window. What a window reports is not acted on at once:
 * the handlers from EventsFor queue it, and RunReportedEvents later passes it to the form or
 * unloads the form. Each load has its own serial, by which a queued event from an earlier load is
 * recognised and dropped.
 */
#include "platform/forms_runtime.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"

namespace vintrel {

FormsRuntime::LoadedForm* FormsRuntime::Find(const Form& form) const {
  const auto found =
      std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& entry) { return entry->form == &form; });
  return found == loaded_.end() ? nullptr : found->get();
}

bool FormsRuntime::IsLoadedAs(const Form& form, std::uint64_t serial) const {
  const LoadedForm* entry = Find(form);
  return entry != nullptr && entry->serial == serial;
}

NativeFormEvents FormsRuntime::EventsFor(Form& form, std::uint64_t serial) {
  NativeFormEvents events;
  events.Click = [this, &form, serial](std::string_view controlName) {
    // The name is copied because the view may not outlive the call, while the queued event runs
    // later. The serial is compared only then: a click queued under serial 1 is dropped if the
    // form has since been reloaded as 2.
    reported_.emplace_back([this, &form, serial, name = std::string(controlName)] {
      if (IsLoadedAs(form, serial)) {
        form.Click(name);
      }
    });
  };
  events.CloseRequest = [this, &form, serial] {
    reported_.emplace_back([this, &form, serial] {
      if (IsLoadedAs(form, serial)) {
        Unload(form);
      }
    });
  };
  return events;
}

void FormsRuntime::Load(Form& form) {
  if (Find(form) != nullptr) {
    return;
  }
  auto entry = std::make_unique<LoadedForm>();
  entry->form = &form;
  entry->serial = nextSerial_++;
  // The window is created before the entry is stored, so a failure here leaves the form unloaded.
  // The entry is stored before Form_Load, which may then show or unload the form.
  entry->native = CreateNativeForm(form.Description(), EventsFor(form, entry->serial));
  loaded_.push_back(std::move(entry));
  form.Form_Load();
}

void FormsRuntime::Show(Form& form) {
  if (Find(form) == nullptr) {
    Load(form);
  }
  // The Load event may have unloaded the form again.
  if (const LoadedForm* entry = Find(form)) {
    entry->native->Show();
  }
}

void FormsRuntime::Unload(Form& form) {
  LoadedForm* entry = Find(form);
  if (entry == nullptr || entry->unloading) {
    return;
  }
  entry->unloading = true;
  std::int16_t cancel = 0;
  try {
    form.Form_Unload(cancel);
  } catch (...) {
    // An error, or the end of the process: the form stays as it is.
    if (LoadedForm* still = Find(form)) {
      still->unloading = false;
    }
    throw;
  }
  // Look again: the event may have loaded or unloaded forms, this one too.
  const auto still =
      std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& loaded) { return loaded->form == &form; });
  if (still == loaded_.end()) {
    return;
  }
  (*still)->unloading = false;
  // Any non-zero value, negative included, keeps the window; erasing the entry destroys it.
  if (cancel == 0) {
    loaded_.erase(still);
  }
}

bool FormsRuntime::IsLoaded(const Form& form) const { return Find(form) != nullptr; }

WindowHandle FormsRuntime::hWnd(const Form& form) const {
  const LoadedForm* entry = Find(form);
  return entry != nullptr ? entry->native->Handle() : 0;
}

// The reference holds only until the form is unloaded, so callers use it at once.
const FormsRuntime::LoadedForm& FormsRuntime::RequireControl(const Form& form, std::string_view control) const {
  const LoadedForm* entry = Find(form);
  if (entry == nullptr) {
    throw RuntimeError(kErrObjectWasUnloaded, "the form " + form.Description().Name + " is not loaded");
  }
  const auto& controls = form.Description().Controls;
  if (std::none_of(controls.begin(), controls.end(), [&](const auto& c) { return c.Name == control; })) {
    throw RuntimeError(kErrControlNotFound,
                       "the form " + form.Description().Name + " has no control " + std::string(control));
  }
  return *entry;
}

std::string FormsRuntime::ControlText(const Form& form, std::string_view control) const {
  return RequireControl(form, control).native->ControlText(control);
}

void FormsRuntime::SetControlText(Form& form, std::string_view control, std::string_view text) {
  RequireControl(form, control).native->SetControlText(control, text);
}

void FormsRuntime::RunReportedEvents() {
  while (!reported_.empty()) {
    // Taken off the queue before it runs: the event may queue more, and if it throws, it is not
    // run again while those behind it stay queued.
    const std::function<void()> event = std::move(reported_.front());
    reported_.pop_front();
    event();
  }
}

// The result is a copy, so the caller can unload forms while walking it.
std::vector<Form*> FormsRuntime::LoadedForms() const {
  std::vector<Form*> forms;
  forms.reserve(loaded_.size());
  for (const auto& entry : loaded_) {
    forms.push_back(entry->form);
  }
  return forms;
}

NativeForm* FormsRuntime::NativeOf(const Form& form) const {
  const LoadedForm* entry = Find(form);
  return entry != nullptr ? entry->native.get() : nullptr;
}

void FormsRuntime::DestroyNativeForms() noexcept {
  reported_.clear();
  loaded_.clear();
}

}  // namespace vintrel
