#pragma once
// Where the runtime gets the X11 display path from. The path (SDL's video,
// the Xlib presenter, XInput2, the X11 message box, the host's window of a
// hosted run, the screen watch) lives in a module beside the program,
// vintrel-x11.so, loaded the first time the path is taken, so that a run on
// Wayland maps none of SDL's or X11's libraries. Tests link the path in
// (LinkedX11Path, x11_display_path.h).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/linux/box/message_box.h"
#include "platform/linux/hosting/hack_options.h"
#include "platform/linux/window/display_path.h"

namespace vintrel::linux_backend {

// The X11 path: drawing into `hostWindow` for a hosted run, into full-screen
// windows of its own otherwise. Raises 68 "Device unavailable", naming the
// module and the reason, when the path can't be had.
using X11PathSource = std::function<std::unique_ptr<DisplayPath>(std::optional<HostWindow> hostWindow)>;

// What the module gives the program.
struct X11PathEntry {
  // The kX11ModuleMark of the build that made the module. The first member,
  // whatever else changes, so that a module of another build is told apart.
  const char* mark;
  // The path; its message boxes go through `framing`, the program's own, so
  // that the termination signals' state is the process's one.
  std::unique_ptr<DisplayPath> (*openPath)(std::optional<HostWindow> hostWindow, MessageBoxFraming framing);
};

// The module's file, beside the program, and the C function it exports.
inline constexpr const char* kX11ModuleFile = "vintrel-x11.so";
inline constexpr const char* kX11ModuleEntry = "vintrel_x11_path";
using X11ModuleEntry = const X11PathEntry* (*)();

// Program and module share C++ types, so they must come from one build: the
// interface's revision (raised when X11PathEntry or the display path's seam
// changes) and the compiler that built them.
inline constexpr const char* kX11ModuleMark = "X11 path 1, C++ " __VERSION__;

// The module in `folder`, loaded when the path is first asked for and kept
// for the life of the process.
X11PathSource X11ModuleIn(std::filesystem::path folder);

}  // namespace vintrel::linux_backend
