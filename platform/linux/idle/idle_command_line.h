#pragma once
// The program's side of the idle watcher: whether the command line is one
// of the watcher's (vintrel --idle SECONDS, vintrel --idle-autostart
// SECONDS|off), and then the watcher from its module beside the program.

#include <filesystem>
#include <optional>

namespace vintrel::linux_backend::idle {

// The process's status when the command line is the watcher's; nothing when
// it is for the switch table. A module that can't be loaded is said once on
// standard error, with status 3.
std::optional<int> RunIdleCommandLine(int argc, const char* const* argv, const std::filesystem::path& programFolder);

}  // namespace vintrel::linux_backend::idle
