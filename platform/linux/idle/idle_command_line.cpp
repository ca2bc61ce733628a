/*
 * Recognises the watcher's two commands by the first argument alone and hands the whole command
 * line to the module, whose status is returned as it is. The module checks the remaining arguments
 * itself.
 */
#include "platform/linux/idle/idle_command_line.h"

#include <cstdio>
#include <string_view>

#include "platform/error.h"
#include "platform/linux/idle/idle_module.h"
#include "platform/linux/process/module_beside.h"
#include "platform/run_outcome.h"

namespace vintrel::linux_backend::idle {

std::optional<int> RunIdleCommandLine(int argc, const char* const* argv, const std::filesystem::path& programFolder) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view command = argv[1];
  // Decided before loading, so that other command lines never touch the module or fail for lack of
  // it.
  if (command != "--idle" && command != "--idle-autostart") {
    return std::nullopt;
  }
  try {
    const IdleEntry& watcher =
        LoadModule<IdleEntry>(programFolder, {kIdleModuleFile, kIdleModuleEntry, kIdleModuleMark,
                                              "the idle watcher", "idle watcher", ModuleScope::Own});
    return watcher.run(argc, argv);
  } catch (const Error& error) {
    std::fprintf(stderr, "vintrel: %s\n", error.Description().c_str());
    return kExitNoWindow;
  }
}

}  // namespace vintrel::linux_backend::idle
