// The Linux program: the forms-and-runtime layer on SDL and GTK, running
// the saver's start-up. The exit status is platform/run_outcome.h's.

#include <cstdio>
#include <exception>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "platform/linux/runtime/executable_location.h"
#include "platform/linux/signals/hangup_signal.h"
#include "platform/linux/runtime/linux_runtime.h"
#include "platform/linux/hosting/saver_host.h"
#include "startup/program.h"

int main(int argc, char** argv) {
  SDL_SetMainReady();
  const vintrel::linux_backend::HangupAsTermination hangupEndsTheRun;
  try {
    vintrel::linux_backend::LinuxRuntime runtime(vintrel::VintrelProject(),
                                                 vintrel::linux_backend::LocationOfThisProgram(argv[0]),
                                                 vintrel::linux_backend::CommandLineFrom(argc, argv), {},
                                                 vintrel::linux_backend::HostedRunFrom(argc, argv));
    return runtime.ExitStatus(vintrel::RunVintrel(runtime));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vintrel: %s\n", failure.what());
    return vintrel::kExitUnhandledError;
  }
}
