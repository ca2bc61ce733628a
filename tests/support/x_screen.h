#pragma once
// The test's own view of the X display: screenshots of the root window and
// the windows created on it, on top of the shared window probe.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/x_window_probe.h"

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

  // The windows on it: which are mapped, by name, and asking them to close.
  [[nodiscard]] const test_support::XWindowProbe& Windows() const { return probe_; }
  [[nodiscard]] Screenshot Capture() const;
  // Top-level windows created since the previous call (or construction).
  int WindowsCreatedSince();

 private:
  test_support::XWindowProbe probe_;
};

}  // namespace vintrel::e2e
