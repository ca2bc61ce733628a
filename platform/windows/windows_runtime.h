#pragma once
// The forms-and-runtime layer on Win32: forms as native windows, the message
// pump, message boxes, the registry as settings store, the process's own
// facts, and the DirectX 8 objects.

#include <memory>
#include <string>

#include "platform/forms_runtime.h"
#include "platform/run_outcome.h"

namespace vintrel::windows_backend {

class WindowsRuntime final : public FormsRuntime {
 public:
  // `instance` is the executable's module (its icon resource).
  WindowsRuntime(ProjectDescription project, void* instance);
  ~WindowsRuntime() override;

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

  // The process's exit status once the program has given `programResult`
  // (platform/run_outcome.h).
  [[nodiscard]] int ExitStatus(int programResult) const noexcept { return outcome_.ExitStatus(programResult); }

 protected:
  std::unique_ptr<NativeForm> CreateNativeForm(const FormDescription& description, NativeFormEvents events) override;

 private:
  // Hands one message to its window, then runs what the windows reported.
  void Dispatch(void* message);

  ProjectDescription project_;
  void* instance_;
  std::wstring executablePath_;
  RandomSequence random_;
  RunOutcome outcome_;
};

}  // namespace vintrel::windows_backend
