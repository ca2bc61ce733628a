#include "setup/frm_configure.h"

#include "platform/conversions.h"
#include "platform/error.h"
#include "saver/flake_count_setting.h"

namespace vintrel {
namespace {

// The description and the lookups below share these names, so a control can't be renamed in one
// place alone.
constexpr std::string_view kTextBox = "txtSnowFlakes";
constexpr std::string_view kOkButton = "cmdOK";
constexpr std::string_view kCancelButton = "cmdCancel";

}  // namespace

frmConfigure::frmConfigure(Runtime& runtime) : runtime_(runtime) {}

const FormDescription& frmConfigure::Description() const {
  static const FormDescription description = [] {
    FormDescription d;
    d.Name = "frmConfigure";
    d.Caption = "Vintrel Setup";
    d.Border = BorderStyle::FixedDialog;
    d.State = WindowState::Normal;
    d.ControlBox = true;
    d.MinButton = false;
    d.MaxButton = false;
    d.ClientWidth = 5205;
    d.ClientHeight = 1110;
    d.Position = StartUpPosition::CenterScreen;
    d.ShowInTaskbar = false;
    d.UsesApplicationIcon = true;
    d.Controls = {
        {"Label1", ControlKind::Label, 180, 270, 2850, 285, "Number of Snowflakes (Max = 200):", false, false, 0},
        {std::string(kTextBox), ControlKind::TextBox, 3150, 225, 735, 285, "200", false, false, 1},
        {std::string(kOkButton), ControlKind::CommandButton, 4140, 180, 915, 330, "OK", true, false, 2},
        {std::string(kCancelButton), ControlKind::CommandButton, 4140, 630, 915, 330, "Cancel", false, true, 3},
    };
    return d;
  }();
  return description;
}

void frmConfigure::Form_Load() {
  std::string stored;
  try {
    stored = runtime_.GetSetting(runtime_.AppExeName(), kSettingsSection, kFlakeCountKey, CStr(kDefaultFlakeCount));
  } catch (const Error& error) {
    // Nothing true can be shown, nor saved over what can't be read: the
    // failure goes to the layer's handling of errors no procedure handles,
    // not to start-up's resume-next, which would show the dialog anyway.
    throw UnhandledError{error};
  }
  runtime_.SetControlText(*this, kTextBox, stored);
}

// The name of any other control is ignored.
void frmConfigure::Click(std::string_view controlName) {
  if (controlName == kOkButton) {
    cmdOK_Click();
  } else if (controlName == kCancelButton) {
    cmdCancel_Click();
  }
}

void frmConfigure::cmdOK_Click() {
  // Stored exactly as typed: the saver copes with whatever it finds.
  runtime_.SaveSetting(runtime_.AppExeName(), kSettingsSection, kFlakeCountKey,
                       runtime_.ControlText(*this, kTextBox));
  // Unloading comes last, because the text box can be read only while the form is loaded.
  runtime_.Unload(*this);
}

void frmConfigure::cmdCancel_Click() { runtime_.Unload(*this); }

}  // namespace vintrel
