#pragma once
// What the X11 path's module, vintrel-x11.so, gives the program that loads
// it (display/x11_row.h): the path, opened into a host's window or into
// full-screen windows of its own, and the idle watcher's source on X11
// (idle/x11_idle_module.h). Program and module share C++ types, so the
// table begins with the mark of the build that made it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/linux/box/message_box.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/hosting/hack_options.h"
#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend {

struct X11PathEntry {
  // kX11ModuleMark of the build that made the module: always the first member.
  const char* mark;
  // The path; its message boxes go through `framing`, the program's own, so
  // that the termination signals' state is the process's one.
  std::unique_ptr<DisplayPath> (*openPath)(std::optional<HostWindow> hostWindow, MessageBoxFraming framing);
  // The server's screen-saver timer as an idle source (x11_idle_source.h);
  // throws idle::IdleWatchFailure.
  std::unique_ptr<idle::IdleSource> (*openIdleSource)(std::chrono::seconds idleTime,
                                                      idle::IdleListener& listener);
};

// The module's file, beside the program, the C function it exports, and the
// mark of this build's module: the interface's revision (raised when
// X11PathEntry or the display path's seam changes) and the compiler.
inline constexpr const char* kX11ModuleFile = "vintrel-x11.so";
inline constexpr const char* kX11ModuleEntry = "vintrel_x11_path";
inline constexpr const char* kX11ModuleMark = "X11 path 3, C++ " __VERSION__;

// Where the program gets the path from: the module (X11ModuleIn,
// display/x11_row.h), or the path linked in (LinkedX11Path,
// x11_display_path.h, for tests). Raises 68 "Device unavailable", naming the
// reason, when the path can't be had.
using X11PathSource = std::function<std::unique_ptr<DisplayPath>(std::optional<HostWindow> hostWindow)>;

}  // namespace vintrel::linux_backend
