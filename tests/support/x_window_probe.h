#pragma once
// What the X server knows about windows, as a window manager or the user
// would see them: which are there and mapped, their place, size, name, hints
// and properties, and what the screen shows. One probe for every test that
// looks at windows. Xlib stays
// in the .cpp: its macros (True, False, None) clash with the project's names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_display.h"

namespace vintrel::test_support {

// An X window id (Xlib's Window), without Xlib's header.
using XWindowId = std::uintptr_t;

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ScreenImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, rows top to bottom

  [[nodiscard]] std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// A window that is gone is an answer, not a failure of the test process:
// queries about it give false, nothing or empty values.
class XWindowProbe {
 public:
  XWindowProbe();  // on $DISPLAY

  [[nodiscard]] bool Connected() const { return display_ != nullptr; }
  // The connection itself, for what only one test needs (screenshots, events).
  [[nodiscard]] _XDisplay* Connection() const { return display_.get(); }

  // The first mapped window of that name anywhere in the tree (a window
  // manager may put a frame around it). Xlib, not xdotool: xdotool's name
  // search cannot match names stored as UTF-8.
  [[nodiscard]] std::optional<XWindowId> FindMapped(const std::string& name) const;
  // The root window's children that are mapped now.
  [[nodiscard]] std::vector<XWindowId> MappedTopLevels() const;

  [[nodiscard]] bool IsMapped(XWindowId window) const;
  // Place on the root window and size of the client area.
  [[nodiscard]] WindowBox Box(XWindowId window) const;
  [[nodiscard]] WindowBox Screen() const;
  // What the whole screen shows now. Throws std::runtime_error when it cannot
  // be read or has no 8 bits a colour channel.
  [[nodiscard]] ScreenImage Capture() const;
  // _NET_WM_NAME (UTF-8) when the window has one, else WM_NAME as stored.
  [[nodiscard]] std::string Name(XWindowId window) const;
  // Minimum and maximum size the window asks the window manager for.
  [[nodiscard]] std::optional<std::pair<WindowBox, WindowBox>> SizeLimits(XWindowId window) const;
  // The values of a property of 32-bit items (atoms, cardinals).
  [[nodiscard]] std::vector<unsigned long> Longs(XWindowId window, const char* property) const;
  [[nodiscard]] unsigned long Intern(const char* name) const;

  // Asks the window to close, as a window manager's close box does (Xvfb
  // runs none). False when the window is gone.
  bool RequestClose(XWindowId window) const;

 private:
  TestDisplay display_;
};

}  // namespace vintrel::test_support
