#pragma once
// The runtime's modal message box: the prompt, one OK button, no icon.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/linux/box/message_box_request.h"

namespace vintrel::linux_backend {

// One kind of box (X11's own, the dialog toolkit's): shows the request and
// says how it was answered.
using ShowBox = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;

// Writes the prompt as one line to standard error, then shows the box with
// `show` (X11's own, or the dialog toolkit's on Wayland) over the window
// `parent` (0: no parent) and returns once it is dismissed. Where no box can
// be shown (no display) the line on standard error is all there is. The box
// lives in this process, so nothing of it outlives the process; a SIGTERM or
// SIGINT closes it at once and then takes its course (termination_signals.h),
// and once one has come no further box is shown.
void ShowMessageBoxThrough(std::string_view title, std::string_view prompt, std::uintptr_t parent,
                           const ShowBox& show);

// ShowMessageBoxThrough as the X11 path's module is given it: the
// termination signals' state is the program's, one for the process.
using MessageBoxFraming = decltype(&ShowMessageBoxThrough);

}  // namespace vintrel::linux_backend
