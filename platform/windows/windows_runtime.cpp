#include "platform/windows/windows_runtime.h"

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/windows/form_window.h"
#include "platform/windows/directx8_root.h"
#include "platform/windows/process_facts.h"
#include "platform/windows/registry_settings.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

// A long name for a path the host may have given in 8.3 form, so that the
// base name (the settings' application name) is the same however started.
std::wstring LongPath(const std::wstring& path) {
  const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) {
    return path;
  }
  std::wstring longPath(needed, L'\0');
  const DWORD length = GetLongPathNameW(path.c_str(), longPath.data(), needed);
  if (length == 0 || length >= needed) {
    return path;
  }
  longPath.resize(length);
  return longPath;
}

}  // namespace

WindowsRuntime::WindowsRuntime(ProjectDescription project, void* instance)
    : project_(std::move(project)), instance_(instance), executablePath_(LongPath(ExecutablePath())) {}

WindowsRuntime::~WindowsRuntime() { DestroyNativeForms(); }

std::unique_ptr<NativeForm> WindowsRuntime::CreateNativeForm(const FormDescription& description,
                                                             NativeFormEvents events) {
  return CreateFormWindow(description, instance_, std::move(events));
}

void WindowsRuntime::Dispatch(void* message) {
  auto* msg = static_cast<MSG*>(message);
  // Every native form of this runtime is a FormWindow.
  const auto windowOf = [this](const Form* form) { return static_cast<FormWindow*>(NativeOf(*form)); };
  const std::vector<Form*> forms = LoadedForms();
  const bool taken = std::any_of(forms.begin(), forms.end(),
                                 [&](const Form* form) { return windowOf(form)->TranslateDialogMessage(msg); });
  if (!taken) {
    TranslateMessage(msg);
    DispatchMessageW(msg);
  }
  for (const Form* form : LoadedForms()) {
    if (std::exception_ptr failure = windowOf(form)->TakeFailure()) {
      std::rethrow_exception(failure);
    }
  }
  RunReportedEvents();
}

void WindowsRuntime::RunWhileFormsLoaded() {
  RunReportedEvents();
  while (AnyFormLoaded()) {
    MSG message{};
    const BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == 0) {
      // WM_QUIT: keep it for whoever runs the loop above us.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (result == -1) {
      return;
    }
    Dispatch(&message);
  }
}

void WindowsRuntime::DoEvents() {
  RunReportedEvents();
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(&message);
  }
}

void WindowsRuntime::MsgBox(std::string_view prompt) {
  // The box belongs to no window: a minimised owner would hide it. Task
  // modal, it still holds off every window of ours until it is answered;
  // topmost and in front, it is the one window to see and answer.
  std::vector<FormWindow*> windows;
  for (const Form* form : LoadedForms()) {
    windows.push_back(static_cast<FormWindow*>(NativeOf(*form)));
  }
  for (FormWindow* window : windows) {
    window->StepAside();
  }
  const std::wstring text = WideFromUtf8(prompt);
  const std::wstring title = WideFromUtf8(project_.Title);
  MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
  for (FormWindow* window : windows) {
    window->StepBack();
  }
}

std::string WindowsRuntime::GetSetting(std::string_view application, std::string_view section,
                                       std::string_view key, std::string_view defaultValue) {
  return ReadSetting(application, section, key).value_or(std::string(defaultValue));
}

void WindowsRuntime::SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                                 std::string_view value) {
  WriteSetting(application, section, key, value);
}

std::string WindowsRuntime::Command() const { return Utf8FromWide(CommandTail(GetCommandLineW())); }

std::string WindowsRuntime::AppPath() const { return Utf8FromWide(FolderOf(executablePath_)); }

std::string WindowsRuntime::AppExeName() const { return Utf8FromWide(BaseNameOf(executablePath_)); }

std::shared_ptr<DirectX8> WindowsRuntime::NewDirectX8() { return MakeDirectX8(); }

std::shared_ptr<D3DX8> WindowsRuntime::NewD3DX8() { return MakeD3DX8(); }

void WindowsRuntime::End() { throw ProcessEnd{0}; }

}  // namespace vintrel::windows_backend
