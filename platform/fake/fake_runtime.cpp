/*
 * Plays the program's forms, settings, messages and event pump in memory, so that a test can
 * script a session and read back what happened. Loading, showing and unloading are logged here and
 * carried out by FormsRuntime, which gets its windows from CreateNativeForm. A simulated click or
 * close only reports to that layer's queue; it takes effect when DoEvents or RunWhileFormsLoaded
 * next runs the queue.
 */
#include "platform/fake/fake_runtime.h"

#include <map>

#include "platform/error.h"
#include "platform/setting_names.h"

namespace vintrel::fake {

// A form's window as the test backend keeps it: its handle, whether it is
// shown, and its controls' texts.
class FakeRuntime::Window final : public NativeForm {
 public:
  Window(const FormDescription& description, NativeFormEvents events, WindowHandle handle)
      : events_(std::move(events)), handle_(handle) {
    for (const ControlDescription& control : description.Controls) {
      texts_[control.Name] = control.Text;
    }
  }

  [[nodiscard]] WindowHandle Handle() const override { return handle_; }
  void Show() override { shown_ = true; }
  // The lookup has no fallback: the name must be one of the description's controls, which
  // RequireControl in FormsRuntime checks before it calls here.
  [[nodiscard]] std::string ControlText(std::string_view control) const override {
    return texts_.find(control)->second;
  }
  void SetControlText(std::string_view control, std::string_view text) override {
    texts_.find(control)->second = std::string(text);
  }

  [[nodiscard]] bool IsShown() const { return shown_; }
  [[nodiscard]] const NativeFormEvents& Events() const { return events_; }

 private:
  NativeFormEvents events_;
  WindowHandle handle_;
  bool shown_ = false;
  std::map<std::string, std::string, std::less<>> texts_;
};

// The picture paths are built once, from the default appPath. A test that changes appPath
// afterwards has to set the world's files to match.
FakeRuntime::FakeRuntime(ProjectDescription project) : project_(std::move(project)) {
  world_.files = {appPath + "\\vintrel.bmp", appPath + "\\flake.bmp"};
}

std::unique_ptr<NativeForm> FakeRuntime::CreateNativeForm(const FormDescription& description,
                                                          NativeFormEvents events) {
  if (refuseWindows) {
    outcome_.NoteWindowRefused();
    throw RuntimeError(kErrDeviceUnavailable, "no display");
  }
  outcome_.NoteWindowOpened();
  // Handles count up from 1001 and are not reused, so a form loaded twice gets a new one, and none
  // equals the 0 that hWnd gives for an unloaded form.
  return std::make_unique<Window>(description, std::move(events), nextHandle_++);
}

FakeRuntime::Window* FakeRuntime::WindowOf(const Form& form) const {
  // Every native form of this runtime is one of its windows.
  return static_cast<Window*>(NativeOf(form));
}

void FakeRuntime::Load(Form& form) {
  world_.log.Call("Runtime", "Load", form.Description().Name);
  FormsRuntime::Load(form);
}

void FakeRuntime::Show(Form& form) {
  // Loading comes before the log line, so the log reads Load, then Show; left to the base class,
  // the order would be reversed.
  if (!IsLoaded(form)) {
    Load(form);
  }
  world_.log.Call("Runtime", "Show", form.Description().Name);
  if (IsLoaded(form)) {  // the Load event may have unloaded it again
    FormsRuntime::Show(form);
  }
}

void FakeRuntime::Unload(Form& form) {
  world_.log.Call("Runtime", "Unload", form.Description().Name);
  FormsRuntime::Unload(form);
}

bool FakeRuntime::IsShown(const Form& form) const {
  const Window* window = WindowOf(form);
  return window != nullptr && window->IsShown();
}

void FakeRuntime::CloseWindow(Form& form) {
  if (const Window* window = WindowOf(form)) {
    window->Events().CloseRequest();
  }
}

void FakeRuntime::PressButton(Form& form, std::string_view control) {
  if (const Window* window = WindowOf(form)) {
    window->Events().Click(control);
  }
}

void FakeRuntime::RunWhileFormsLoaded() {
  RunReportedEvents();
  std::size_t next = 0;
  while (AnyFormLoaded()) {
    // With two actions and a window still loaded after the second, next is 2 and the loop throws
    // instead of spinning. Actions left over when the last form goes are not played.
    if (next == userActions.size()) {
      throw ScriptExhausted{"a window is still loaded and the user has nothing left to do"};
    }
    userActions[next++]();
    RunReportedEvents();
  }
}

void FakeRuntime::MsgBox(std::string_view prompt) {
  world_.log.Note("Runtime.MsgBox(" + std::string(prompt) + ")");
  messageBoxes.push_back({std::string(prompt), project_.Title});
}

std::string FakeRuntime::GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
  world_.log.Call("Runtime", "GetSetting",
                  std::string(application) + ", " + std::string(section) + ", " + std::string(key) + ", " +
                      std::string(defaultValue));
  CheckSettingsApplication(application);
  const auto found = settings.find(std::make_tuple(std::string(application), std::string(section), std::string(key)));
  // A stored empty string is returned as it is; the default stands in only for a missing entry.
  return found == settings.end() ? std::string(defaultValue) : found->second;
}

void FakeRuntime::SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                              std::string_view value) {
  world_.log.Call("Runtime", "SaveSetting",
                  std::string(application) + ", " + std::string(section) + ", " + std::string(key) + ", " +
                      std::string(value));
  CheckStorable(application, section, key, value);
  settings[std::make_tuple(std::string(application), std::string(section), std::string(key))] = std::string(value);
}

void FakeRuntime::DoEvents() {
  world_.log.Call("Runtime", "DoEvents");
  outcome_.NoteEventPumpPass();
  ++eventPumpPasses;
  // The counter is already raised, so key 1 means the first pass. The action runs before the
  // reported events, so a CloseWindow in it is handled in this same pass.
  if (const auto action = onEventPumpPass.find(eventPumpPasses); action != onEventPumpPass.end()) {
    action->second();
  }
  RunReportedEvents();
  // With a limit of 3, passes 1 and 2 return, and the third throws after its action and events
  // have run.
  if (eventPumpPasses >= eventPumpLimit) {
    throw ScriptExhausted{"the frame loop is still running after the event pump's limit"};
  }
}

std::shared_ptr<DirectX8> FakeRuntime::NewDirectX8() {
  world_.log.Call("Runtime", "NewDirectX8");
  return NewFakeDirectX8(world_);
}

std::shared_ptr<D3DX8> FakeRuntime::NewD3DX8() {
  world_.log.Call("Runtime", "NewD3DX8");
  return NewFakeD3DX8(world_);
}

void FakeRuntime::End() {
  world_.log.Note("Runtime.End");
  outcome_.NoteEnd();
  ended = true;
  throw ProcessEnd{0};
}

}  // namespace vintrel::fake
