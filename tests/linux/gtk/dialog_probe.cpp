// Opens a dialog shaped like the setup dialog from a description of its own
// and reports its events on stdout, one line each: a test-only stand-in for
// the forms layer.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/linux/gtk/gtk_dialog.h"

namespace {

// Sizes are in twips, 15 to the pixel at 96 dpi, so the client area of 5205 by 1110 is 347 by 74
// pixels there.
vintrel::FormDescription ProbeDescription() {
  using vintrel::ControlKind;
  vintrel::FormDescription d;
  d.Name = "frmProbe";
  d.Caption = "Probe Setup";
  d.ClientWidth = 5205;
  d.ClientHeight = 1110;
  d.Position = vintrel::StartUpPosition::CenterScreen;
  d.ShowInTaskbar = false;
  // After the text come the flag for the button Enter clicks, the flag for the one Escape clicks,
  // and the tab index.
  d.Controls = {
      {"lblCount", ControlKind::Label, 180, 270, 2850, 285, "Number of Snowflakes (Max = 200):", false, false, 0},
      {"txtCount", ControlKind::TextBox, 3150, 225, 735, 285, "200", false, false, 1},
      {"cmdOK", ControlKind::CommandButton, 4140, 180, 915, 330, "OK", true, false, 2},
      {"cmdCancel", ControlKind::CommandButton, 4140, 630, 915, 330, "Cancel", false, true, 3},
  };
  return d;
}

}  // namespace

// Runs one dialog from its opening to its first event; the optional argument is the path of its
// icon.
int main(int argc, char** argv) {
  using namespace vintrel::linux_backend;
  try {
    std::unique_ptr<NativeForm> dialog;
    vintrel::linux_backend::NativeFormEvents events;
    events.Click = [&](std::string_view control) {
      // The text has to be read before the reset, which destroys the dialog and so makes the
      // loop's condition false. std::endl flushes, so a process reading the pipe sees the line at
      // once.
      std::cout << "click " << control << " text=[" << dialog->ControlText("txtCount") << "]" << std::endl;
      dialog.reset();
    };
    events.CloseRequest = [&] {
      std::cout << "close" << std::endl;
      dialog.reset();
    };
    // The callbacks hold the variable by reference because the dialog is created after them.
    dialog = CreateGtkDialog(ProbeDescription(), events, argc > 1 ? argv[1] : "");
    dialog->SetControlText("txtCount", "100");
    dialog->Show();
    std::cout << "shown " << dialog->Handle() << std::endl;
    RunGtkLoop([&] { return dialog != nullptr; });
    return 0;
  } catch (const vintrel::Error& error) {
    std::cerr << "error " << error.Number() << ": " << error.Description() << std::endl;
    return 1;
  }
}
