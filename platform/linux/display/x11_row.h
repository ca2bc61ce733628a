#pragma once
// The X11 row of the table of display paths, on the program's side: the
// path itself is the module beside the program, vintrel-x11.so, loaded the
// first time the path is taken, so that a run on Wayland maps none of
// X11's libraries. Before it is loaded, the program needs of X only the
// probe of a display that never answers (x11_probe.h), where Xlib would wait
// for ever.

#include <filesystem>
#include <memory>

#include "platform/linux/display/display_paths.h"
#include "platform/linux/x11/x11_path_module.h"

namespace vintrel::linux_backend {

// X11: offered wherever nothing else is (it says why when there is no
// display), the path that hosts, and whose message box shows without a
// saver window.
std::unique_ptr<DisplayPathRow> X11Row(X11PathSource source);

// The module in `folder`, loaded when the path is first asked for and kept
// for the life of the process.
X11PathSource X11ModuleIn(std::filesystem::path folder);

}  // namespace vintrel::linux_backend
