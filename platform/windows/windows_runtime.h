#pragma once
// The forms-and-runtime layer on Win32: forms as native windows, the message
// pump, message boxes, the registry as settings store, the process's own
// facts, and the DirectX 8 objects.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <list>

#include "platform/runtime.h"
#include "platform/windows/form_window.h"

namespace vintrel::windows_backend {

class WindowsRuntime final : public Runtime {
 public:
  // `instance` is the executable's module (its icon resource).
  WindowsRuntime(ProjectDescription project, void* instance);
  ~WindowsRuntime() override;

  void Load(Form& form) override;
  void Show(Form& form) override;
  void Unload(Form& form) override;
  [[nodiscard]] bool IsLoaded(const Form& form) const override;
  [[nodiscard]] WindowHandle hWnd(const Form& form) const override;
  [[nodiscard]] std::string ControlText(const Form& form, std::string_view control) const override;
  void SetControlText(Form& form, std::string_view control, std::string_view text) override;
  void RunWhileFormsLoaded() override;

  void MsgBox(std::string_view prompt) override;

  [[nodiscard]] std::string GetSetting(std::string_view application, std::string_view section,
                                       std::string_view key, std::string_view defaultValue) override;
  void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                   std::string_view value) override;

  [[nodiscard]] std::string Command() const override;
  [[nodiscard]] std::string AppPath() const override;
  [[nodiscard]] std::string AppExeName() const override;

  void DoEvents() override;
  RandomSequence& Random() override { return random_; }
  std::shared_ptr<DirectX8> NewDirectX8() override;
  std::shared_ptr<D3DX8> NewD3DX8() override;
  [[noreturn]] void End() override;

 private:
  struct LoadedForm {
    Form* form = nullptr;
    std::unique_ptr<FormWindow> window;
    bool unloading = false;
  };

  [[nodiscard]] const LoadedForm* Find(const Form& form) const;
  LoadedForm* Find(const Form& form);
  const LoadedForm& Require(const Form& form) const;
  // Hands one message to its window, then runs what the windows asked for.
  void Dispatch(void* message);
  void RunRequests();
  FormWindowEvents EventsFor(Form& form);

  ProjectDescription project_;
  void* instance_;
  std::wstring executablePath_;
  RandomSequence random_;
  std::list<LoadedForm> forms_;  // stable while handlers load and unload
  // Clicks and close requests from window procedures, run outside them.
  std::deque<std::function<void()>> requests_;
};

}  // namespace vintrel::windows_backend
