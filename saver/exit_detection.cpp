// Exit detection: any key down or any change from the first pointer reading
// ends the run.

#include "saver/frm_main.h"

namespace vintrel {

void frmMain::CheckKeyboard() {
  oKeyboard->GetDeviceStateKeyboard(KeyboardState);
  // Every byte is looked at, with no early exit: the cost is the same for
  // every reading.
  for (const std::uint8_t key : KeyboardState.key) {
    if (key != 0) {
      bRunning = False;
    }
  }
}

void frmMain::CheckMouse() {
  oMouse->GetDeviceStateMouse(MouseState);
  if (MouseState.lX != lLastMouseX) {
    bRunning = False;
  }
  if (MouseState.lY != lLastMouseY) {
    bRunning = False;
  }
}

}  // namespace vintrel
