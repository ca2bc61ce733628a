#pragma once
// The test's own view of the X display: screenshots of the root window,
// the windows that appear, and their names.

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vintrel::e2e {

struct Rgb {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<Rgb> Pixels;  // rows top to bottom

  [[nodiscard]] const Rgb& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
  void SavePng(const std::filesystem::path& file) const;
};

class XScreen {
 public:
  XScreen();  // $DISPLAY; throws when there is none
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  [[nodiscard]] Screenshot Capture() const;
  // Top-level windows created since the previous call (or construction).
  int WindowsCreatedSince();
  // A mapped top-level window whose name is `name`.
  [[nodiscard]] std::optional<Window> FindMappedWindow(const std::string& name) const;
  // The top-level windows that are mapped now.
  [[nodiscard]] std::vector<Window> MappedTopLevels() const;
  // Asks a window to close, as a window manager's close box does.
  void RequestClose(Window window) const;

 private:
  Display* display_;
  Window root_;
};

}  // namespace vintrel::e2e
