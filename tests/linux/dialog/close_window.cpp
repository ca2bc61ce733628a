// Does what a window manager does when the user clicks a window's close box:
// sends the window a WM_DELETE_WINDOW message. Xvfb runs no window manager.
// Usage: vintrel_test_close_window WINDOW-ID

#include <cstdio>
#include <cstdlib>

#include "tests/support/x_window_probe.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  const vintrel::test_support::XWindowProbe x;
  if (!x.Connected()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  if (!x.RequestClose(std::strtoul(argv[1], nullptr, 0))) {
    std::fprintf(stderr, "no window %s\n", argv[1]);
    return 1;
  }
  return 0;
}
