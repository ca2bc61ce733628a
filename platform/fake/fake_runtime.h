#pragma once
// The runtime of the test backend: forms without windows, settings in
// memory, a logged message box, a scriptable event pump and command line,
// and an end of the process that unwinds to the test.

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/fake/fake_directx.h"
#include "platform/fake/fake_world.h"
#include "platform/runtime.h"

namespace vintrel::fake {

// Thrown when a test's script runs out (the event pump passed its limit, or
// the dialog loop has nothing left to do): a hang becomes a failure. It is no
// Error, so the program can't swallow it.
struct ScriptExhausted {
  std::string what;
};

struct MessageBoxShown {
  std::string prompt;
  std::string title;
};

class FakeRuntime final : public Runtime {
 public:
  explicit FakeRuntime(ProjectDescription project = {"SCRNSAVE:Vintrel"});

  // --- what a test scripts ---------------------------------------------------
  FakeWorld& World() { return world_; }
  CallLog& Log() { return world_.log; }
  std::string commandLine;
  std::string appPath = "C:\\Saver";
  std::string exeName = "vintrel";
  // Stored settings, keyed by application, section and key.
  std::map<std::tuple<std::string, std::string, std::string>, std::string, std::less<>> settings;
  // Run on the given pass of the event pump (1-based), before it returns.
  std::map<int, std::function<void()>> onEventPumpPass;
  int eventPumpLimit = 100000;
  // Played one by one while a window is loaded after start-up (a user at the
  // dialog).
  std::vector<std::function<void()>> userActions;

  // --- what a test reads back ----------------------------------------------------
  std::vector<MessageBoxShown> messageBoxes;
  bool ended = false;
  int eventPumpPasses = 0;
  [[nodiscard]] bool IsShown(const Form& form) const;
  // Presses a window's close box: the forms layer unloads it.
  void CloseWindow(Form& form) { Unload(form); }

  // --- Runtime -------------------------------------------------------------------
  void Load(Form& form) override;
  void Show(Form& form) override;
  void Unload(Form& form) override;
  [[nodiscard]] bool IsLoaded(const Form& form) const override;
  [[nodiscard]] WindowHandle hWnd(const Form& form) const override;
  [[nodiscard]] std::string ControlText(const Form& form, std::string_view control) const override;
  void SetControlText(Form& form, std::string_view control, std::string_view text) override;
  void RunWhileFormsLoaded() override;
  void MsgBox(std::string_view prompt) override;
  [[nodiscard]] std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                       std::string_view defaultValue) override;
  void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                   std::string_view value) override;
  [[nodiscard]] std::string Command() const override { return commandLine; }
  [[nodiscard]] std::string AppPath() const override { return appPath; }
  [[nodiscard]] std::string AppExeName() const override { return exeName; }
  void DoEvents() override;
  RandomSequence& Random() override { return random_; }
  std::shared_ptr<DirectX8> NewDirectX8() override;
  std::shared_ptr<D3DX8> NewD3DX8() override;
  [[noreturn]] void End() override;

 private:
  struct FormState {
    bool loaded = false;
    bool shown = false;
    WindowHandle handle = 0;
    std::map<std::string, std::string, std::less<>> texts;
  };
  FormState& StateOf(const Form& form);
  [[nodiscard]] const FormState* FindState(const Form& form) const;

  ProjectDescription project_;
  FakeWorld world_;
  RandomSequence random_;
  std::map<const Form*, FormState> forms_;
  WindowHandle nextHandle_ = 1001;
};

}  // namespace vintrel::fake
