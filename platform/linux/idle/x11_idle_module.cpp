/*
 * Opens the idle source for the display that DISPLAY names. The variable is checked first, then
 * the display is probed, and only then is the module loaded and its entry asked for the source.
 * Failures found on the way are thrown as IdleWatchFailure with kStatusSessionLost.
 */
#include "platform/linux/idle/x11_idle_module.h"

#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/linux/display/x11_probe.h"
#include "platform/linux/process/module_beside.h"
#include "platform/linux/x11/x11_path_module.h"

namespace vintrel::linux_backend::idle {

std::unique_ptr<IdleSource> OpenX11IdleSource(const std::filesystem::path& programFolder,
                                              std::chrono::seconds idleTime, IdleListener& listener) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    throw IdleWatchFailure(kStatusSessionLost,
                           "no display to watch: neither WAYLAND_DISPLAY nor DISPLAY is set");
  }
  // The probe returns an empty string for a display that answers, otherwise text that completes
  // the message.
  if (const std::string silent = DisplayThatDoesNotAnswer(display, kDisplayPatience); !silent.empty()) {
    throw IdleWatchFailure(kStatusSessionLost, "can't watch " + silent);
  }
  try {
    const X11PathEntry& module = LoadModule<X11PathEntry>(
        programFolder, {kX11ModuleFile, kX11ModuleEntry, kX11ModuleMark, "the X11 display path",
                        "X11 display path", ModuleScope::Program});
    return module.openIdleSource(idleTime, listener);
  } catch (const Error& failure) {
    // Covers an Error from openIdleSource as well as from loading.
    throw IdleWatchFailure(kStatusSessionLost, failure.Description());
  }
}

}  // namespace vintrel::linux_backend::idle
