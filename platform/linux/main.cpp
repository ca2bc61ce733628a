// The Linux program: the forms-and-runtime layer (its X11 path and the GTK
// dialog in modules beside it), running the saver's start-up. The exit
// status is platform/run_outcome.h's. `--idle` and `--idle-autostart` are
// the idle watcher's, which has signals and statuses of its own
// (idle/idle_commands.h), in a module loaded for them; every other command line
// goes to the switch table.

#include <cstdio>
#include <exception>

#include "platform/linux/hosting/saver_host.h"
#include "platform/linux/idle/idle_command_line.h"
#include "platform/linux/process/executable_location.h"
#include "platform/linux/process/file_size_limit.h"
#include "platform/linux/runtime/linux_runtime.h"
#include "platform/linux/process/standard_streams.h"
#include "platform/linux/signals/termination_signals.h"
#include "startup/program.h"

int main(int argc, char** argv) {
  // Before any file or connection is opened, and before anything can block.
  vintrel::linux_backend::OpenClosedStandardStreams();
  vintrel::linux_backend::IgnoreFileSizeLimitSignal();
  if (const auto status = vintrel::linux_backend::idle::RunIdleCommandLine(
          argc, argv, vintrel::linux_backend::LocationOfThisProgram(argv[0]).Folder)) {
    return *status;
  }
  const vintrel::linux_backend::TerminationSignals signalsEndTheRun;
  try {
    vintrel::linux_backend::LinuxRuntime runtime(vintrel::VintrelProject(),
                                                 vintrel::linux_backend::LocationOfThisProgram(argv[0]),
                                                 vintrel::linux_backend::CommandLineFrom(argc, argv),
                                                 vintrel::linux_backend::HostedRunFrom(argc, argv));
    return runtime.ExitStatus(vintrel::RunVintrel(runtime));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vintrel: %s\n", failure.what());
    return vintrel::kExitUnhandledError;
  }
}
