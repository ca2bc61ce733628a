#pragma once
// What a message box of the program's own is asked to show, and how it was
// answered: the same for the X11 box and the toolkit's box on Wayland.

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
  NoDisplay,   // no display to show it on
};

}  // namespace vintrel::linux_backend
