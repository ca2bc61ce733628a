#pragma once
// The program's commands besides the switch table, which sees every other
// command line unchanged (only its first two characters count there):
//   vintrel --idle SECONDS            the idle watcher (idle_watcher.h)
//   vintrel --idle-autostart SECONDS  it, at login (idle_autostart.h)
//   vintrel --idle-autostart off
// Each takes exactly one argument; anything else is refused with status 2
// before anything is opened.

#include <optional>

namespace vintrel::linux_backend::idle {

// The process's status when the command line is one of these; nothing when
// it is for the switch table.
std::optional<int> RunIdleCommand(int argc, const char* const* argv);

}  // namespace vintrel::linux_backend::idle
