#pragma once
// The runtime's message box on GTK: for Wayland, where there is no X11 box
// of our own. The title, the prompt's lines, one OK button, no icon.

#include "platform/linux/box/message_box_request.h"

namespace vintrel::linux_backend {

// Returns once answered (OK, Enter, Escape, space, the close box), or woken
// by the request's descriptor; NoDisplay where GTK finds no display.
MessageBoxAnswer ShowGtkMessageBox(const MessageBoxRequest& request);

}  // namespace vintrel::linux_backend
