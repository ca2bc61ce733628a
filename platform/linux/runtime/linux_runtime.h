#pragma once
// The forms-and-runtime layer on Linux: the saver window on the display path
// the table of paths gives (display/display_paths.h), the setup dialog on
// GTK (a module loaded when it opens), settings in a GLib key file, message
// boxes of the display path's.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_runtime.h"
#include "platform/run_outcome.h"
#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/display/display_paths.h"
#include "platform/linux/display/saver_window.h"
#include "platform/linux/hosting/hosted_run.h"
#include "platform/linux/process/executable_location.h"
#include "platform/linux/runtime/linux_directx.h"
#include "platform/linux/settings/key_file_settings.h"

namespace vintrel::linux_backend {

class LinuxRuntime final : public FormsRuntime {
 public:
  // A hosted run draws into the host's window and reads the settings it was
  // given. `dialogs` gives the dialog toolkit, by default the module beside
  // the program; `paths` the display paths, by default those this program
  // ships with its X11 path the module beside it.
  LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
               std::optional<HostedRun> hosted = std::nullopt, DialogToolkitSource dialogs = {},
               std::optional<DisplayPathTable> paths = std::nullopt);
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
  // What a display path is opened with.
  [[nodiscard]] DisplayPathContext PathContext();
  // What the process ends with should a signal's grace run out.
  void PublishStatusIfCutShort() const noexcept;

  ProjectDescription project_;
  ExecutableLocation location_;
  std::string command_;
  DialogToolkitSource dialogSource_;
  const DialogToolkit* dialogs_ = nullptr;
  KeyFileSettings settings_;
  RandomSequence random_;
  std::optional<HostedRun> hosted_;
  DisplayPaths paths_;
  std::unique_ptr<DisplayPath> display_;  // outlives the saver windows
  RunOutcome outcome_;
  std::string lastWindowFailure_;  // said once on standard error, however often tried
  bool saverWindowOpened_ = false;
};

}  // namespace vintrel::linux_backend
