// The runtime contract on the Windows runtime: the same cases as on the test
// backend and the Linux runtime, each on a runtime of its own.
#include <iostream>

#include "groups.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_runtime.h"
#include "tests/contract/runtime_contract.h"

#include <windows.h>

namespace vintrel::windows_checks {
namespace {

// Runs every case of the runtime contract against a real Windows runtime, each on a host created
// for it and destroyed after it. The host turns a case's requests into posted window messages and
// works out the expected paths and names from the Win32 API, independently of the runtime under
// test. Findings are gathered case by case and passed on with the name of the case in front.
HWND Native(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  std::wstring longPath(MAX_PATH, L'\0');
  const DWORD longLength = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  // On success the call returns the length without the terminator; 0 means failure, and a buffer
  // too small gives the size needed, which is not below the buffer's. In both of those cases the
  // path from GetModuleFileNameW is used as it came.
  if (longLength > 0 && longLength < longPath.size()) {
    longPath.resize(longLength);
    return longPath;
  }
  return path;
}

class WindowsHost final : public contract::Host {
 public:
  explicit WindowsHost(std::string expectedCommand)
      : expectedCommand_(std::move(expectedCommand)),
        application_("vintrel-contract-" + std::to_string(GetCurrentProcessId())),
        runtime_(ProjectDescription{"checks"}, GetModuleHandleW(nullptr)) {}
  // Every host in this process has the same application name, so the settings key must go before
  // the next case starts, or that case would find old values. The process id in the name keeps
  // simultaneous runs apart.
  ~WindowsHost() override {
    const std::wstring key = L"Software\\" + windows_backend::WideFromUtf8(application_);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  }

  Runtime& TheRuntime() override { return runtime_; }

  // What the close box, Alt+F4 or the system's end of a session send.
  void RequestClose(Form& form) override { PostMessageW(Native(runtime_.hWnd(form)), WM_CLOSE, 0, 0); }

  // What a click on the button sends its dialog.
  void PressButton(Form& form, std::string_view control) override {
    // Cases name a control as the form does, but the native button is looked up by its caption, so
    // the description translates one into the other.
    std::wstring caption;
    for (const ControlDescription& described : form.Description().Controls) {
      if (described.Name == control) {
        caption = windows_backend::WideFromUtf8(described.Text);
      }
    }
    HWND dialog = Native(runtime_.hWnd(form));
    HWND button = FindWindowExW(dialog, nullptr, L"BUTTON", caption.c_str());
    // Posting returns at once: the click takes effect only when the dialog's thread next handles
    // its messages.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }

  [[nodiscard]] std::string SettingsApplication() const override { return application_; }
  [[nodiscard]] std::string ExpectedCommand() const override { return expectedCommand_; }
  [[nodiscard]] std::string ExpectedAppPath() const override {
    const std::wstring path = ModulePath();
    // For C:\dir\checks.exe this gives C:\dir, without a closing backslash, and the name below is
    // "checks".
    return windows_backend::Utf8FromWide(path.substr(0, path.find_last_of(L'\\')));
  }
  [[nodiscard]] std::string ExpectedAppExeName() const override {
    const std::wstring path = ModulePath();
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return windows_backend::Utf8FromWide(name.substr(0, name.find_last_of(L'.')));
  }

 private:
  std::string expectedCommand_;
  std::string application_;
  windows_backend::WindowsRuntime runtime_;
};

}  // namespace

void CheckContract(Findings& check, const Arguments& arguments) {
  // The program is started as "checks.exe contract <arguments>".
  std::string expectedCommand = "contract";
  for (const std::string& argument : arguments) {
    expectedCommand += " " + argument;
  }
  for (const contract::Case& contractCase : contract::Cases()) {
    Findings findings;
    // The host is built inside the guarded call, so a runtime that fails to start counts against
    // its case and the loop goes on. The findings live outside it, which keeps those made before
    // an exception.
    check.NoThrow(
        [&] {
          WindowsHost host(expectedCommand);
          contractCase.Run(host, findings);
        },
        contractCase.Name);
    for (const std::string& failure : findings.Failures()) {
      check.Expect(false, std::string(contractCase.Name) + ": " + failure);
    }
    std::cout << contractCase.Name << ": " << (findings.Failures().empty() ? "held" : "FAILED") << "\n";
  }
}

}  // namespace vintrel::windows_checks
