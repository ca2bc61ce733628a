#pragma once
// The forms-and-runtime layer on Linux: the saver window on the display path
// chosen (X11 through SDL, or Wayland), the setup dialog on GTK (a module
// loaded when it opens), settings in a GLib key file, message boxes of the
// display path's.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_runtime.h"
#include "platform/run_outcome.h"
#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/runtime/executable_location.h"
#include "platform/linux/settings/key_file_settings.h"
#include "platform/linux/hosting/hosted_run.h"
#include "platform/linux/runtime/linux_directx.h"
#include "platform/linux/window/display_choice.h"
#include "platform/linux/window/display_path.h"
#include "platform/linux/window/saver_window.h"
#include "platform/linux/window/x11_path_source.h"

namespace vintrel::linux_backend {

class LinuxRuntime final : public FormsRuntime {
 public:
  // openInput gives each DirectInput object its keyboard and pointer; by
  // default the display path's, or none a hosted run sees. A hosted run draws
  // into the host's window and reads the settings it was given. dialogs
  // gives the dialog toolkit and x11 the X11 display path; by default each
  // the module beside the program.
  LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
               InputSourceFactory openInput = {}, std::optional<HostedRun> hosted = std::nullopt,
               DialogToolkitSource dialogs = {}, X11PathSource x11 = {});
  ~LinuxRuntime() override;

  void RunWhileFormsLoaded() override;
  void MsgBox(std::string_view prompt) override;
  [[nodiscard]] std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                       std::string_view defaultValue) override;
  void SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                   std::string_view value) override;
  [[nodiscard]] std::string Command() const override { return command_; }
  [[nodiscard]] std::string AppPath() const override { return location_.Folder; }
  [[nodiscard]] std::string AppExeName() const override { return location_.BaseName; }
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
  // The loaded forms' saver windows, in load order; the other forms are GTK
  // dialogs.
  [[nodiscard]] std::vector<const SaverWindow*> SaverWindows() const;
  // The display path, chosen and opened the first time it is needed.
  DisplayPath& Display();
  // The dialog toolkit, loaded the first time it is needed.
  const DialogToolkit& Dialogs();
  [[nodiscard]] bool AnyDialogLoaded() const;
  // Asks every saver window to close (the session ends, a signal came).
  void CloseSaverWindows() const;
  [[nodiscard]] SaverWindow* SaverWindowOf(WindowHandle handle) const;
  // Raises 68 when the X display takes connections and never answers, where
  // the window's toolkit would wait for it for ever.
  void RequireAnsweringDisplay(bool forSaverWindow);
  // What the process ends with should a signal's grace run out.
  void PublishStatusIfCutShort() const noexcept;

  ProjectDescription project_;
  ExecutableLocation location_;
  std::string command_;
  InputSourceFactory openInput_;
  DialogToolkitSource dialogSource_;
  const DialogToolkit* dialogs_ = nullptr;
  X11PathSource x11_;
  KeyFileSettings settings_;
  RandomSequence random_;
  std::optional<HostedRun> hosted_;
  DisplayRequest displayRequest_;
  std::unique_ptr<DisplayPath> display_;  // outlives the saver windows
  RunOutcome outcome_;
  std::string lastWindowFailure_;  // said once on standard error, however often tried
  std::optional<std::string> displayVerdict_;  // why the display can't be used; empty: it can
  bool saverWindowOpened_ = false;
};

}  // namespace vintrel::linux_backend
