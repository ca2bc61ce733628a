// The entry of vintrel.scr: the Win32 runtime, then the program.
#include "platform/windows/windows_runtime.h"
#include "startup/program.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vintrel::windows_backend::WindowsRuntime runtime(vintrel::VintrelProject(), instance);
  return vintrel::RunVintrel(runtime);
}
