#pragma once
// A modal message box of the program's own on X11, in this process: the
// title, the prompt's lines, one OK button, no icon. Its own connection to
// the display, so that nothing of it outlives the process, and a loop that
// also watches a descriptor, so that a termination signal ends it at once.

#include "platform/linux/box/message_box_request.h"

namespace vintrel::linux_backend {

// Shows the box, centred over its parent (or the screen), and returns once
// it is answered or woken.
MessageBoxAnswer ShowX11MessageBox(const MessageBoxRequest& request);

}  // namespace vintrel::linux_backend
