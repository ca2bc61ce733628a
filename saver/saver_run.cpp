// The saver run: the Load event of frmMain, its frame loop and tear-down.

#include "platform/conversions.h"
#include "platform/error.h"
#include "saver/flake_count_setting.h"
#include "saver/frm_main.h"

namespace vintrel {

void frmMain::Form_Load() {
  lNumberOfFlakes = FlakeCountFromSetting(StoredFlakeCount());
  Flakes.ReDim(0, lNumberOfFlakes);
  runtime_.Show(*this);
  bRunning = InitialiseEnvironment();

  // The first pointer reading is what every later one is compared with.
  if (oMouse) {
    try {
      oMouse->GetDeviceStateMouse(MouseState);
      lLastMouseX = MouseState.lX;
      lLastMouseY = MouseState.lY;
    } catch (const Error&) {
      bRunning = False;  // a pointer that can't be read can't end the run: don't start it
    }
  }

  while (bRunning != 0) {
    Animate();
    CheckInputOrEndRun(&frmMain::CheckKeyboard);
    CheckInputOrEndRun(&frmMain::CheckMouse);
    runtime_.DoEvents();
  }

  ResumeNext([this] { CleanUp(); });
  // CleanUp ends the process, so this is reached only when an error left it
  // before its end: the window is then unloaded, and the run ends with the
  // last form.
  ResumeNext([this] { runtime_.Unload(*this); });
}

std::string frmMain::StoredFlakeCount() {
  const std::string byDefault = CStr(kDefaultFlakeCount);
  try {
    return runtime_.GetSetting(runtime_.AppExeName(), kSettingsSection, kFlakeCountKey, byDefault);
  } catch (const Error&) {
    // A store that can't be read (no home folder, say) is a run of the
    // default count: nothing else of the run depends on it.
    return byDefault;
  }
}

void frmMain::CheckInputOrEndRun(void (frmMain::*check)()) {
  try {
    (this->*check)();
  } catch (const Error&) {
    bRunning = False;
  }
}

void frmMain::Form_Unload(std::int16_t& Cancel) {
  static_cast<void>(Cancel);  // an unload is never refused
  CleanUp();
}

void frmMain::CleanUp() {
  bRunning = False;
  // A device that fails to let go must not keep the rest from being released
  // or the process from ending.
  if (oKeyboard) {
    ResumeNext([this] { oKeyboard->Unacquire(); });
  }
  if (oMouse) {
    ResumeNext([this] { oMouse->Unacquire(); });
  }
  oDirectInput = nullptr;
  oBackdropTexture = nullptr;
  oD3DX = nullptr;
  oDevice = nullptr;
  oDirect3D = nullptr;
  oDirectX = nullptr;
  // The flake texture and both input devices go with the process.
  runtime_.End();
  // End never returns; were a backend's to, the process still ends here.
  throw ProcessEnd{};
}

}  // namespace vintrel
