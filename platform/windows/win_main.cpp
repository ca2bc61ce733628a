// The entry of vintrel.scr: the Win32 runtime, then the program. The exit
// status is platform/run_outcome.h's.
#include <cstdio>
#include <exception>

#include "platform/run_outcome.h"
#include "platform/windows/windows_runtime.h"
#include "startup/program.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  try {
    vintrel::windows_backend::WindowsRuntime runtime(vintrel::VintrelProject(), instance);
    return runtime.ExitStatus(vintrel::RunVintrel(runtime));
  } catch (const std::exception& failure) {
    // Not a terminate: a failure the program could not report still ends
    // with a status that says so. (A closed standard error can't be taken
    // over here: files, windows and devices are Win32 handles, never the
    // C runtime's descriptors, so the write goes nowhere at worst.)
    std::fprintf(stderr, "vintrel: %s\n", failure.what());
    return vintrel::kExitUnhandledError;
  }
}
