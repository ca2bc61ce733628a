#pragma once
// A modal message box of the program's own on X11, in this process: the
// title, the prompt's lines, one OK button, no icon. Its own connection to
// the display, so that nothing of it outlives the process, and a loop that
// also watches a descriptor, so that a termination signal ends it at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::linux_backend {

struct MessageBoxRequest {
  std::string_view Title;           // UTF-8
  std::vector<std::string> Lines;   // UTF-8, each shown as it is
  std::uintptr_t Parent = 0;        // the X window it belongs to; 0 for none
  int Wake = -1;                    // readable: give up at once; -1 for none
};

enum class MessageBoxAnswer {
  Ok,          // OK, Return, Enter, Escape, space or the close box
  Woken,       // the wake descriptor became readable
  NoDisplay,   // no X display to show it on
};

// Shows the box, centred over its parent (or the screen), and returns once
// it is answered or woken.
MessageBoxAnswer ShowX11MessageBox(const MessageBoxRequest& request);

}  // namespace vintrel::linux_backend
