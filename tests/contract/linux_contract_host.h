#pragma once
// What the contract's hosts on the Linux runtime share, whatever display
// path the saver windows take: dialogs on GTK linked in, settings in a key
// file under a private configuration folder, the process's own facts.

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "platform/linux/runtime/linux_runtime.h"
#include "runtime_contract.h"
#include "tests/support/settings_sandbox.h"

namespace vintrel::contract {

class LinuxContractHost : public Host {
 public:
  // The runtime on the table's paths, chosen as VINTREL_DISPLAY asks.
  explicit LinuxContractHost(linux_backend::DisplayPathTable paths);

  Runtime& TheRuntime() override { return runtime_; }
  // GTK's own click on the dialog's button of that control.
  void PressButton(Form& form, std::string_view control) override;

  [[nodiscard]] std::string SettingsApplication() const override { return "vintrel-contract"; }
  [[nodiscard]] std::string ExpectedCommand() const override { return "contract /c:1234"; }
  [[nodiscard]] std::string ExpectedAppPath() const override;
  [[nodiscard]] std::string ExpectedAppExeName() const override;

 protected:
  linux_backend::LinuxRuntime& LinuxRuntime() { return runtime_; }
  // The GTK window of a dialog's handle, on this host's display; null if none.
  [[nodiscard]] virtual GtkWidget* DialogWindow(WindowHandle handle) const = 0;

 private:
  test_support::SettingsSandbox settings_;
  linux_backend::LinuxRuntime runtime_;
};

}  // namespace vintrel::contract
