#pragma once
// A saver run that a screen-saver host starts and ends: it draws into the
// host's window, leaves the keyboard and pointer to the host, and may be
// given settings on the host's command line that stand in for the stored
// ones for this run only.

#include <string>
#include <vector>

#include "platform/linux/hosting/hack_options.h"

namespace vintrel::linux_backend {

struct SettingForThisRun {
  std::string section;
  std::string key;
  std::string text;  // returned as a stored text would be, unconverted
};

struct HostedRun {
  HostWindow window;
  // Of the program's own application name only.
  std::vector<SettingForThisRun> settings;
};

}  // namespace vintrel::linux_backend
