/*
 * Reads and drives an X screen for tests over one connection, which the constructor opens and the
 * destructor closes. The queries work on the root window found at construction: a capture copies
 * its pixels, and the window searches walk its tree afresh at each call. Window creation is
 * instead counted from events that queue up on the connection from construction on, so each count
 * starts where the previous one ended.
 */
#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace vintrel::e2e {
namespace {

// Counts the zero bits below a colour mask, so that a masked pixel can be moved down to bit 0:
// 0xFF00 gives 8. A zero mask gives 0; without that test the loop would not end.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1U) == 0) {
    mask >>= 1U;
    ++shift;
  }
  return shift;
}

// Searches depth first, the window before its children, and stops at the first viewable one whose
// name matches byte for byte. A window that is not viewable or has no name is passed over, but its
// children are still searched.
std::optional<Window> FindIn(Display* display, Window window, const std::string& name) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
    // The name may be stored as UTF-8, which XFetchName does not hand out.
    XTextProperty property{};
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr) {
      const std::string windowName(reinterpret_cast<const char*>(property.value), property.nitems);
      XFree(property.value);
      if (windowName == name) {
        return window;
      }
    }
  }
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) != 0) {
    for (unsigned index = 0; index < count && !found; ++index) {
      found = FindIn(display, children[index], name);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  return found;
}

}  // namespace

void Screenshot::SavePng(const std::filesystem::path& file) const {
  std::filesystem::create_directories(file.parent_path());
  // The last argument is the length of a row in bytes, so the pixels must lie packed at three
  // bytes each, with no padding between rows.
  stbi_write_png(file.c_str(), Width, Height, 3, Pixels.data(), Width * 3);
}

XScreen::XScreen() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) {
    throw std::runtime_error("no X display");
  }
  root_ = DefaultRootWindow(display_);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  // Waits until the server has handled the event selection, so that windows created after the
  // constructor returns are counted.
  XSync(display_, False);
}

XScreen::~XScreen() { XCloseDisplay(display_); }

Screenshot XScreen::Capture() const {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, root_, &attributes);
  XImage* image = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("cannot read the screen");
  }
  Screenshot shot;
  shot.Width = attributes.width;
  shot.Height = attributes.height;
  shot.Pixels.resize(static_cast<std::size_t>(shot.Width * shot.Height));
  const int redShift = ShiftOf(image->red_mask);
  const int greenShift = ShiftOf(image->green_mask);
  const int blueShift = ShiftOf(image->blue_mask);
  for (int y = 0; y < shot.Height; ++y) {
    for (int x = 0; x < shot.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // With a red mask of 0xFF0000 the shift is 16, and pixel 0x123456 gives red 0x12, green 0x34
      // and blue 0x56.
      shot.Pixels[static_cast<std::size_t>(y * shot.Width + x)] =
          Rgb{static_cast<std::uint8_t>((pixel & image->red_mask) >> redShift),
              static_cast<std::uint8_t>((pixel & image->green_mask) >> greenShift),
              static_cast<std::uint8_t>((pixel & image->blue_mask) >> blueShift)};
    }
  }
  XDestroyImage(image);
  return shot;
}

int XScreen::WindowsCreatedSince() {
  // The round trip brings in the events the server has already sent. The loop then empties the
  // queue, dropping those of other types.
  XSync(display_, False);
  int created = 0;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == CreateNotify) {
      ++created;
    }
  }
  return created;
}

std::optional<Window> XScreen::FindMappedWindow(const std::string& name) const {
  return FindIn(display_, root_, name);
}

std::vector<Window> XScreen::MappedTopLevels() const {
  std::vector<Window> mapped;
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) != 0) {
    for (unsigned index = 0; index < count; ++index) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[index], &attributes) != 0 && attributes.map_state == IsViewable) {
        mapped.push_back(children[index]);
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  return mapped;
}

void XScreen::RequestClose(Window window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // Format 32 data is passed to Xlib as longs, whatever their size on the platform.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

}  // namespace vintrel::e2e
