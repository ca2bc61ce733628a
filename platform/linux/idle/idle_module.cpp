// The idle watcher's module, which the program loads beside itself for
// --idle and --idle-autostart (idle_module.h): the watcher, and nothing else
// exported.

#include "platform/linux/idle/idle_commands.h"
#include "platform/linux/idle/idle_module.h"
#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::idle {
namespace {

int Run(int argc, const char* const* argv) { return RunIdleCommand(argc, argv).value_or(kStatusBadRequest); }

constexpr IdleEntry kEntry{kIdleModuleMark, &Run};

}  // namespace
}  // namespace vintrel::linux_backend::idle

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::idle::IdleEntry* vintrel_idle_watcher() {
  return &vintrel::linux_backend::idle::kEntry;
}
