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
#include "platform/forms_runtime.h"
#include "platform/run_outcome.h"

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

class FakeRuntime final : public FormsRuntime {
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
  // No window can be opened (no display): loading a form raises 68.
  bool refuseWindows = false;

  // What a user does to a loaded form's window; the forms layer acts on it
  // at the next pass of the event pump, as it would on a real window.
  void CloseWindow(Form& form);                              // the close box
  void PressButton(Form& form, std::string_view control);  // a click on a command button

  // --- what a test reads back ----------------------------------------------------
  std::vector<MessageBoxShown> messageBoxes;
  bool ended = false;
  int eventPumpPasses = 0;
  [[nodiscard]] bool IsShown(const Form& form) const;
  // The process's exit status, as a real backend's entry point gives it for
  // the program's result (platform/run_outcome.h).
  [[nodiscard]] int ExitStatus(int programResult) const noexcept { return outcome_.ExitStatus(programResult); }

  // --- Runtime -------------------------------------------------------------------
  // The forms calls are logged, then done by the forms layer.
  void Load(Form& form) override;
  void Show(Form& form) override;
  void Unload(Form& form) override;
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

 protected:
  std::unique_ptr<NativeForm> CreateNativeForm(const FormDescription& description, NativeFormEvents events) override;

 private:
  class Window;
  [[nodiscard]] Window* WindowOf(const Form& form) const;

  ProjectDescription project_;
  FakeWorld world_;
  RandomSequence random_;
  WindowHandle nextHandle_ = 1001;
  RunOutcome outcome_;
};

}  // namespace vintrel::fake
