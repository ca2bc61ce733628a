#include "tests/support/x_screen.h"

#include <X11/Xlib.h>

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace vintrel::e2e {

void Screenshot::SavePng(const std::filesystem::path& file) const {
  std::filesystem::create_directories(file.parent_path());
  stbi_write_png(file.c_str(), Width, Height, 3, Pixels.data(), Width * 3);
}

XScreen::XScreen() {
  if (!probe_.Connected()) {
    throw std::runtime_error("no X display");
  }
  Display* const display = probe_.Connection();
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
}

Screenshot XScreen::Capture() const {
  const test_support::ScreenImage image = probe_.Capture();
  Screenshot shot{image.Width, image.Height, {}};
  shot.Pixels.reserve(image.Pixels.size());
  for (const std::uint32_t pixel : image.Pixels) {
    shot.Pixels.push_back({static_cast<std::uint8_t>(pixel >> 16U), static_cast<std::uint8_t>(pixel >> 8U),
                           static_cast<std::uint8_t>(pixel)});
  }
  return shot;
}

int XScreen::WindowsCreatedSince() {
  Display* const display = probe_.Connection();
  XSync(display, False);
  int created = 0;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify) {
      ++created;
    }
  }
  return created;
}

}  // namespace vintrel::e2e
