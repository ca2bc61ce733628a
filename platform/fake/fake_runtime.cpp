#include "platform/fake/fake_runtime.h"

#include <algorithm>

#include "platform/error.h"

namespace vintrel::fake {

FakeRuntime::FakeRuntime(ProjectDescription project) : project_(std::move(project)) {
  world_.files = {appPath + "\\vintrel.bmp", appPath + "\\flake.bmp"};
}

FakeRuntime::FormState& FakeRuntime::StateOf(const Form& form) { return forms_[&form]; }

const FakeRuntime::FormState* FakeRuntime::FindState(const Form& form) const {
  const auto found = forms_.find(&form);
  return found == forms_.end() ? nullptr : &found->second;
}

void FakeRuntime::Load(Form& form) {
  world_.log.Call("Runtime", "Load", form.Description().Name);
  FormState& state = StateOf(form);
  if (state.loaded) {
    return;
  }
  state.loaded = true;
  state.handle = nextHandle_++;
  state.texts.clear();
  for (const auto& control : form.Description().Controls) {
    state.texts[control.Name] = control.Text;
  }
  form.Form_Load();
}

void FakeRuntime::Show(Form& form) {
  if (!IsLoaded(form)) {
    Load(form);
  }
  world_.log.Call("Runtime", "Show", form.Description().Name);
  StateOf(form).shown = true;
}

void FakeRuntime::Unload(Form& form) {
  world_.log.Call("Runtime", "Unload", form.Description().Name);
  if (!IsLoaded(form)) {
    return;
  }
  std::int16_t cancel = 0;
  form.Form_Unload(cancel);
  if (cancel != 0) {
    return;
  }
  FormState& state = StateOf(form);
  state.loaded = false;
  state.shown = false;
}

bool FakeRuntime::IsLoaded(const Form& form) const {
  const FormState* state = FindState(form);
  return state != nullptr && state->loaded;
}

bool FakeRuntime::IsShown(const Form& form) const {
  const FormState* state = FindState(form);
  return state != nullptr && state->shown;
}

WindowHandle FakeRuntime::hWnd(const Form& form) const {
  const FormState* state = FindState(form);
  return state != nullptr && state->loaded ? state->handle : 0;
}

std::string FakeRuntime::ControlText(const Form& form, std::string_view control) const {
  const FormState* state = FindState(form);
  if (state == nullptr || !state->loaded) {
    throw Error(364, "Object was unloaded");
  }
  const auto found = state->texts.find(control);
  if (found == state->texts.end()) {
    throw Error(424, "Object required");
  }
  return found->second;
}

void FakeRuntime::SetControlText(Form& form, std::string_view control, std::string_view text) {
  FormState& state = StateOf(form);
  const auto found = state.texts.find(control);
  if (!state.loaded || found == state.texts.end()) {
    throw Error(424, "Object required");
  }
  found->second = std::string(text);
}

void FakeRuntime::RunWhileFormsLoaded() {
  std::size_t next = 0;
  while (std::any_of(forms_.begin(), forms_.end(), [](const auto& entry) { return entry.second.loaded; })) {
    if (next == userActions.size()) {
      throw ScriptExhausted{"a window is still loaded and the user has nothing left to do"};
    }
    userActions[next++]();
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
  const auto found = settings.find(std::make_tuple(std::string(application), std::string(section), std::string(key)));
  return found == settings.end() ? std::string(defaultValue) : found->second;
}

void FakeRuntime::SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                              std::string_view value) {
  world_.log.Call("Runtime", "SaveSetting",
                  std::string(application) + ", " + std::string(section) + ", " + std::string(key) + ", " +
                      std::string(value));
  settings[std::make_tuple(std::string(application), std::string(section), std::string(key))] = std::string(value);
}

void FakeRuntime::DoEvents() {
  world_.log.Call("Runtime", "DoEvents");
  ++eventPumpPasses;
  if (const auto action = onEventPumpPass.find(eventPumpPasses); action != onEventPumpPass.end()) {
    action->second();
  }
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
  ended = true;
  throw ProcessEnd{0};
}

}  // namespace vintrel::fake
