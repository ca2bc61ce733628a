/*
 * Builds a hosted run from the process's arguments and environment, passing a flake count on as a
 * setting override and leaving its text unchecked.
 */
#include "platform/linux/hosting/saver_host.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "saver/flake_count_setting.h"

namespace vintrel::linux_backend {

std::optional<HostedRun> HostedRunFrom(int argc, const char* const* argv) {
  // Skips the program name; with argc 0 both ends equal argv and the list is empty.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::optional<HostedOptions> options = ParseHostedOptions(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  if (!options) {
    return std::nullopt;
  }
  HostedRun run{options->window, {}};
  if (options->flakeCount) {
    // The saver converts it as it converts the stored text.
    run.settings.push_back({std::string(kSettingsSection), std::string(kFlakeCountKey), *options->flakeCount});
  }
  return run;
}

}  // namespace vintrel::linux_backend
