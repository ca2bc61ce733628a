#include "platform/windows/windows_runtime.h"

#include "platform/error.h"
#include "platform/windows/directx8_root.h"
#include "platform/windows/process_facts.h"
#include "platform/windows/registry_settings.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

constexpr std::int32_t kErrObjectRequired = 424;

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

WindowsRuntime::~WindowsRuntime() = default;

const WindowsRuntime::LoadedForm* WindowsRuntime::Find(const Form& form) const {
  for (const LoadedForm& loaded : forms_) {
    if (loaded.form == &form) {
      return &loaded;
    }
  }
  return nullptr;
}

WindowsRuntime::LoadedForm* WindowsRuntime::Find(const Form& form) {
  return const_cast<LoadedForm*>(std::as_const(*this).Find(form));
}

const WindowsRuntime::LoadedForm& WindowsRuntime::Require(const Form& form) const {
  const LoadedForm* loaded = Find(form);
  if (loaded == nullptr) {
    throw Error(kErrObjectRequired, "The form " + form.Description().Name + " is not loaded");
  }
  return *loaded;
}

FormWindowEvents WindowsRuntime::EventsFor(Form& form) {
  FormWindowEvents events;
  events.Click = [this, &form](std::string controlName) {
    requests_.emplace_back([this, &form, name = std::move(controlName)] {
      if (IsLoaded(form)) {
        form.Click(name);
      }
    });
  };
  events.CloseRequest = [this, &form] {
    requests_.emplace_back([this, &form] { Unload(form); });
  };
  return events;
}

void WindowsRuntime::Load(Form& form) {
  if (Find(form) != nullptr) {
    return;
  }
  LoadedForm& loaded = forms_.emplace_back();
  loaded.form = &form;
  try {
    loaded.window = CreateFormWindow(form.Description(), instance_, EventsFor(form));
  } catch (...) {
    forms_.pop_back();
    throw;
  }
  // A form whose Load event fails stays loaded, as the forms layer has it.
  form.Form_Load();
}

void WindowsRuntime::Show(Form& form) {
  Load(form);
  if (LoadedForm* loaded = Find(form); loaded != nullptr) {
    loaded->window->Show();
  }
}

void WindowsRuntime::Unload(Form& form) {
  LoadedForm* loaded = Find(form);
  if (loaded == nullptr || loaded->unloading) {
    return;
  }
  loaded->unloading = true;
  std::int16_t cancel = 0;
  try {
    form.Form_Unload(cancel);
  } catch (...) {
    // Ending the process from the Unload event leaves the window to the end.
    if (LoadedForm* still = Find(form); still != nullptr) {
      still->unloading = false;
    }
    throw;
  }
  if (LoadedForm* still = Find(form); still != nullptr) {
    still->unloading = false;
    if (cancel == 0) {
      forms_.remove_if([&form](const LoadedForm& entry) { return entry.form == &form; });
    }
  }
}

bool WindowsRuntime::IsLoaded(const Form& form) const { return Find(form) != nullptr; }

WindowHandle WindowsRuntime::hWnd(const Form& form) const {
  const LoadedForm* loaded = Find(form);
  return loaded == nullptr ? 0 : loaded->window->Handle();
}

std::string WindowsRuntime::ControlText(const Form& form, std::string_view control) const {
  return Require(form).window->ControlText(control);
}

void WindowsRuntime::SetControlText(Form& form, std::string_view control, std::string_view text) {
  Require(form).window->SetControlText(control, text);
}

void WindowsRuntime::Dispatch(void* message) {
  auto* msg = static_cast<MSG*>(message);
  bool taken = false;
  for (LoadedForm& loaded : forms_) {
    if (loaded.window->TranslateDialogMessage(msg)) {
      taken = true;
      break;
    }
  }
  if (!taken) {
    TranslateMessage(msg);
    DispatchMessageW(msg);
  }
  for (LoadedForm& loaded : forms_) {
    if (std::exception_ptr failure = loaded.window->TakeFailure()) {
      std::rethrow_exception(failure);
    }
  }
  RunRequests();
}

void WindowsRuntime::RunRequests() {
  while (!requests_.empty()) {
    std::function<void()> request = std::move(requests_.front());
    requests_.pop_front();
    request();
  }
}

void WindowsRuntime::RunWhileFormsLoaded() {
  RunRequests();
  while (!forms_.empty()) {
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
  RunRequests();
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
  // Owned by a visible window of ours (the saver's, over the full screen),
  // kept on top and in front so that it can always be seen and answered.
  HWND owner = nullptr;
  for (const LoadedForm& loaded : forms_) {
    auto* window = reinterpret_cast<HWND>(loaded.window->Handle());
    if (IsWindowVisible(window) != FALSE) {
      owner = window;
      break;
    }
  }
  const std::wstring text = WideFromUtf8(prompt);
  const std::wstring title = WideFromUtf8(project_.Title);
  MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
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
