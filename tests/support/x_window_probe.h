#pragma once
// Reads what the X server knows about a window, as a window manager or the
// user would see it: its place, size, hints and properties. Xlib stays in
// the .cpp: its macros (True, False, None) clash with the project's names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace vintrel::test_support {

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XWindowProbe {
 public:
  XWindowProbe();

  [[nodiscard]] bool Connected() const { return display_ != nullptr; }
  [[nodiscard]] bool IsMapped(std::uintptr_t window) const;
  // Place on the root window and size of the client area.
  [[nodiscard]] WindowBox Box(std::uintptr_t window) const;
  [[nodiscard]] WindowBox Screen() const;
  [[nodiscard]] std::string Name(std::uintptr_t window) const;
  // Minimum and maximum size the window asks the window manager for.
  [[nodiscard]] std::optional<std::pair<WindowBox, WindowBox>> SizeLimits(std::uintptr_t window) const;
  // The values of a property of 32-bit items (atoms, cardinals).
  [[nodiscard]] std::vector<unsigned long> Longs(std::uintptr_t window, const char* property) const;
  [[nodiscard]] unsigned long Intern(const char* name) const;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const noexcept;
  };
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

}  // namespace vintrel::test_support
