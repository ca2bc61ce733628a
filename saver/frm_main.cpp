/*
 * Binds the saver window to its runtime and describes it as borderless, maximized and without
 * title buttons.
 */
#include "saver/frm_main.h"

namespace vintrel {

// Both members are references, so the runtime must outlive the form.
frmMain::frmMain(Runtime& runtime) : runtime_(runtime), random_(runtime.Random()) {}

const FormDescription& frmMain::Description() const {
  static const FormDescription description = [] {
    FormDescription d;
    d.Name = "frmMain";
    d.Caption = "";
    d.Border = BorderStyle::None;
    d.State = WindowState::Maximized;
    d.ControlBox = false;
    d.MinButton = false;
    d.MaxButton = false;
    d.Position = StartUpPosition::Manual;
    d.UsesApplicationIcon = true;
    return d;
  }();
  return description;
}

}  // namespace vintrel
