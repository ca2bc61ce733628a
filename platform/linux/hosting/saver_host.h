#pragma once
// Whether a screen-saver host started this process, and what it asks of the
// run: its window, and the flake count given as --flakes in place of the
// stored setting. Nothing for a standalone run.

#include <optional>

#include "platform/linux/hosting/hosted_run.h"

namespace vintrel::linux_backend {

std::optional<HostedRun> HostedRunFrom(int argc, const char* const* argv);

}  // namespace vintrel::linux_backend
