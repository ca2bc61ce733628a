#pragma once
// The monitors of the X screen, as the X server lists them: RandR 1.5
// monitors (which a user may also set by hand, to split one wide output),
// else Xinerama's heads, else the whole screen. The saver covers each with
// the frame scaled to its own size. Each listed monitor counts, even where
// several share one output.

#include <vector>

#include "platform/linux/scaling/screen_rect.h"

namespace vintrel::linux_backend {

// In the root window's coordinates, in the server's order, each place once
// (Xinerama lists heads that mirror one another at the same place). Empty
// when there is no display.
std::vector<ScreenRect> MonitorsOfTheScreen();

}  // namespace vintrel::linux_backend
