#include "tests/support/x_window_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vintrel::test_support {
namespace {

// A window that is gone makes the server answer BadWindow; that is an answer
// here, not a failure of the test process.
template <typename Call>
bool Trapped(Display* display, Call call) {
  XSync(display, False);
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool ok = call() != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  return ok;
}

}  // namespace

void XWindowProbe::DisplayCloser::operator()(_XDisplay* display) const noexcept { XCloseDisplay(display); }

XWindowProbe::XWindowProbe() : display_(XOpenDisplay(nullptr)) {}

bool XWindowProbe::IsMapped(std::uintptr_t window) const {
  XWindowAttributes attributes{};
  return Trapped(display_.get(), [&] { return XGetWindowAttributes(display_.get(), window, &attributes); }) &&
         attributes.map_state == IsViewable;
}

WindowBox XWindowProbe::Box(std::uintptr_t window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_.get(), window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display_.get(), window, DefaultRootWindow(display_.get()), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

WindowBox XWindowProbe::Screen() const {
  return {0, 0, DisplayWidth(display_.get(), 0), DisplayHeight(display_.get(), 0)};
}

std::string XWindowProbe::Name(std::uintptr_t window) const {
  char* name = nullptr;
  XFetchName(display_.get(), window, &name);
  std::string result = name != nullptr ? name : "";
  XFree(name);
  return result;
}

std::optional<std::pair<WindowBox, WindowBox>> XWindowProbe::SizeLimits(std::uintptr_t window) const {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_.get(), window, &hints, &supplied) == 0 ||
      (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize)) {
    return std::nullopt;
  }
  return std::pair{WindowBox{0, 0, hints.min_width, hints.min_height},
                   WindowBox{0, 0, hints.max_width, hints.max_height}};
}

std::vector<unsigned long> XWindowProbe::Longs(std::uintptr_t window, const char* property) const {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display_.get(), window, Intern(property), 0, 1L << 20, False, AnyPropertyType, &type,
                         &format, &count, &remaining, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  XFree(data);
  return values;
}

unsigned long XWindowProbe::Intern(const char* name) const { return XInternAtom(display_.get(), name, False); }

}  // namespace vintrel::test_support
