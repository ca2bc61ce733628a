#pragma once
// What the idle watcher's module, vintrel-idle.so, gives the program that
// loads it (idle_command_line.h): the watcher and its autostart entry. A
// saver run never watches, so the program does not link what watching needs
// (the session bus's library and all it brings); the watcher's process loads
// it. Program and module share C++ types, so the table begins with the mark
// of the build that made it.

namespace vintrel::linux_backend::idle {

struct IdleEntry {
  // kIdleModuleMark of the build that made the module: always the first member.
  const char* mark;
  // The process's status for a command line of RunIdleCommand's
  // (idle_commands.h): --idle or --idle-autostart.
  int (*run)(int argc, const char* const* argv);
};

// The module's file, beside the program, the C function it exports, and the
// mark of this build's module: the interface's revision (raised when
// IdleEntry changes) and the compiler.
inline constexpr const char* kIdleModuleFile = "vintrel-idle.so";
inline constexpr const char* kIdleModuleEntry = "vintrel_idle_watcher";
inline constexpr const char* kIdleModuleMark = "Idle watcher 1, C++ " __VERSION__;

}  // namespace vintrel::linux_backend::idle
