#pragma once
// The forms-and-runtime layer on Linux: the saver window on SDL, the setup
// dialog on GTK, settings in a GLib key file, message boxes through SDL.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/executable_location.h"
#include "platform/linux/gtk/key_file_settings.h"
#include "platform/linux/linux_directx.h"
#include "platform/linux/native_form.h"
#include "platform/linux/sdl_video.h"
#include "platform/runtime.h"

namespace vintrel::linux_backend {

class LinuxRuntime final : public Runtime {
 public:
  // openInput gives each DirectInput object its keyboard and pointer; by
  // default the X display's.
  LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
               InputSourceFactory openInput = {});
  ~LinuxRuntime() override;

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

  [[nodiscard]] std::string Command() const override { return command_; }
  [[nodiscard]] std::string AppPath() const override { return location_.Folder; }
  [[nodiscard]] std::string AppExeName() const override { return location_.BaseName; }

  void DoEvents() override;
  RandomSequence& Random() override { return random_; }

  std::shared_ptr<DirectX8> NewDirectX8() override;
  std::shared_ptr<D3DX8> NewD3DX8() override;

  [[noreturn]] void End() override;

 private:
  struct LoadedForm {
    Form* form = nullptr;
    std::unique_ptr<NativeForm> native;
    std::shared_ptr<SdlWindow> sdlWindow;  // the saver window; null for a dialog
    bool unloading = false;
  };

  [[nodiscard]] LoadedForm* Find(const Form& form);
  [[nodiscard]] const LoadedForm* Find(const Form& form) const;
  [[nodiscard]] std::shared_ptr<SdlWindow> SdlWindowOf(WindowHandle handle) const;
  [[nodiscard]] bool AnyDialogLoaded() const;
  [[nodiscard]] std::vector<Form*> SdlForms() const;
  LoadedForm CreateNativeForm(Form& form);
  // Handles one SDL event. Idle: no saver run is polling the input, so a
  // key or button in the saver window closes it.
  void Handle(const SDL_Event& event, bool idle);

  ProjectDescription project_;
  ExecutableLocation location_;
  std::string command_;
  InputSourceFactory openInput_;
  KeyFileSettings settings_;
  RandomSequence random_;
  std::shared_ptr<SdlVideo> video_;  // started with the first saver window
  std::vector<LoadedForm> forms_;    // in load order
};

}  // namespace vintrel::linux_backend
