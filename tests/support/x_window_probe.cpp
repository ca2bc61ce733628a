/*
 * Asks the X server about windows and the screen afresh on each call, over one connection held in
 * display_. Queries on a given window first set up a ServerErrorsNoted, then leave the work to
 * free helpers such as Read, Mapped and FindIn, which set up no error handler themselves. Screen,
 * Capture and Intern run without one, so an error there goes to the handler then in force. The
 * connection must be open before a query is made; Connected() tells.
 */
#include "tests/support/x_window_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <stdexcept>

namespace vintrel::test_support {
namespace {

// While one is alive, errors the server reports are noted instead of ending
// the process, as Xlib's default handler would: a window that is gone makes
// the server answer BadWindow. Xlib's handler takes no context of its own,
// so the note is a static.
class ServerErrorsNoted {
 public:
  // The first XSync lets errors of earlier requests reach the old handler, so they are not counted
  // here. False keeps queued events in place.
  explicit ServerErrorsNoted(Display* display) : display_(display) {
    XSync(display_, False);
    Seen() = false;
    previous_ = XSetErrorHandler([](Display*, XErrorEvent*) {
      Seen() = true;
      return 0;
    });
  }
  ServerErrorsNoted(const ServerErrorsNoted&) = delete;
  ServerErrorsNoted& operator=(const ServerErrorsNoted&) = delete;
  // Errors arrive late, so the server must have answered everything before the old handler
  // returns; otherwise a pending BadWindow could still end the process.
  ~ServerErrorsNoted() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }

  // Whether any request so far was refused; waits for the server's answers.
  [[nodiscard]] bool Any() const {
    // A request without a reply may still sit in Xlib's buffer; XSync sends it and waits until its
    // error, if there is one, has been handled.
    XSync(display_, False);
    return Seen();
  }

 private:
  // One note serves the whole process and each constructor clears it, so a nested instance would
  // wipe what the outer one had seen.
  static bool& Seen() {
    static bool seen = false;
    return seen;
  }

  Display* display_;
  XErrorHandler previous_ = nullptr;
};

struct XFreer {
  void operator()(unsigned char* data) const noexcept { XFree(data); }
};

struct Property {
  int format = 0;  // 8, 16 or 32 bits an item; 0 for none
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreer> data;
};

// Accepts a property of whatever type, so callers check the format before they use the data. The
// length is in 32-bit units: 1L << 20 of them allows 4 MiB.
Property Read(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 20, False, AnyPropertyType,
                         &type, &format, &count, &remaining, &data) != Success) {
    return {};
  }
  Property property{format, count, std::unique_ptr<unsigned char, XFreer>(data)};
  // A missing property still counts as Success, but without data. One that exists with no items
  // keeps its format, as Xlib allocates an extra byte even then.
  if (!property.data) property.format = 0;
  return property;
}

// IsViewable also needs every ancestor mapped: a mapped child of an unmapped parent gives false,
// as does a window that is gone.
bool Mapped(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::string NameOf(Display* display, Window window) {
  const Property utf8 = Read(display, window, "_NET_WM_NAME");
  // An empty _NET_WM_NAME has format 8 too, so it gives an empty name and does not fall back to
  // WM_NAME.
  if (utf8.format == 8) {
    return {reinterpret_cast<const char*>(utf8.data.get()), utf8.count};
  }
  // As stored: XFetchName would refuse a name stored as UTF-8.
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
    return {};
  }
  std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  return name;
}

// Children come in stacking order, bottom first. They are copied so that Xlib's array can be freed
// here; a window that is gone or has no children gives an empty list.
std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
    result.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return result;
}

// Depth first, a window before its children, so of several windows with the name the first one met
// wins. A window that disappears after it was listed fails Mapped and has no children, and the
// search goes on.
std::optional<Window> FindIn(Display* display, Window window, const std::string& name) {
  if (Mapped(display, window) && NameOf(display, window) == name) {
    return window;
  }
  for (const Window child : ChildrenOf(display, window)) {
    if (const auto found = FindIn(display, child, name)) return found;
  }
  return std::nullopt;
}

// A colour channel of a true-colour pixel (5, 6, 8 or 10 bits, say), as 8 bits.
struct Channel {
  unsigned long mask = 0;
  int shift = 0;
  unsigned long largest = 0;

  // For the mask 0xF800 the shift is 11 and the largest value 31. A zero mask is handled apart,
  // since its count of trailing zeros would be the full width of the type, an undefined shift.
  explicit Channel(unsigned long m)
      : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), largest(m == 0 ? 0 : m >> std::countr_zero(m)) {}
  // Accepts one unbroken run of bits: 31 & 32 is 0, while a mask with a gap, such as 5, gives 5 &
  // 6 = 4. Refusing 0 also keeps Of from dividing by zero.
  [[nodiscard]] bool Usable() const { return largest != 0 && (largest & (largest + 1)) == 0; }
  [[nodiscard]] std::uint32_t Of(unsigned long pixel) const {
    // Adding half the divisor rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 of
    // 31 gives 255.
    return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + largest / 2) / largest);
  }
};

}  // namespace

void TestDisplayCloser::operator()(_XDisplay* display) const noexcept { XCloseDisplay(display); }

TestDisplay OpenTestDisplay() { return TestDisplay(XOpenDisplay(nullptr)); }

XWindowProbe::XWindowProbe() : display_(OpenTestDisplay()) {}

std::optional<XWindowId> XWindowProbe::FindMapped(const std::string& name) const {
  // Never read here; it only has to live as long as the search, during which windows may vanish.
  const ServerErrorsNoted errors(display_.get());
  return FindIn(display_.get(), DefaultRootWindow(display_.get()), name);
}

std::vector<XWindowId> XWindowProbe::MappedTopLevels() const {
  const ServerErrorsNoted errors(display_.get());
  std::vector<XWindowId> mapped;
  for (const Window child : ChildrenOf(display_.get(), DefaultRootWindow(display_.get()))) {
    if (Mapped(display_.get(), child)) mapped.push_back(child);
  }
  return mapped;
}

bool XWindowProbe::IsMapped(XWindowId window) const {
  const ServerErrorsNoted errors(display_.get());
  return Mapped(display_.get(), window);
}

WindowBox XWindowProbe::Box(XWindowId window) const {
  const ServerErrorsNoted errors(display_.get());
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_.get(), window, &attributes) == 0) {
    return {};
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes' own x and y are relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to the root instead.
  XTranslateCoordinates(display_.get(), window, DefaultRootWindow(display_.get()), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

WindowBox XWindowProbe::Screen() const {
  // Asked each time: the screen's size may change (RandR).
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display_.get(), DefaultRootWindow(display_.get()), &root, &x, &y, &width, &height, &border,
                   &depth) == 0) {
    // Falls back on the size Xlib keeps with the connection.
    const int screen = DefaultScreen(display_.get());
    return {0, 0, DisplayWidth(display_.get(), screen), DisplayHeight(display_.get(), screen)};
  }
  return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

ScreenImage XWindowProbe::Capture() const {
  Display* const display = display_.get();
  // XGetImage refuses an area that reaches outside the root window, so the current size is needed,
  // not one remembered from before.
  const WindowBox screen = Screen();
  XImage* const image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(screen.width),
                                  static_cast<unsigned>(screen.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("cannot read the screen");
  }
  // Owned from here on, so the throw below frees the image too. The lambda is needed because
  // XDestroyImage is a macro.
  const std::unique_ptr<XImage, int (*)(XImage*)> owned(image, [](XImage* i) { return XDestroyImage(i); });
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  if (!red.Usable() || !green.Usable() || !blue.Usable()) {
    throw std::runtime_error("the screen's pixels hold no red, green and blue");
  }
  ScreenImage shot{screen.width, screen.height, {}};
  shot.Pixels.reserve(static_cast<std::size_t>(shot.Width) * static_cast<std::size_t>(shot.Height));
  // Row by row, the order in which ScreenImage::At looks pixels up.
  for (int y = 0; y < shot.Height; ++y) {
    for (int x = 0; x < shot.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.Pixels.push_back(red.Of(pixel) << 16U | green.Of(pixel) << 8U | blue.Of(pixel));
    }
  }
  return shot;
}

std::string XWindowProbe::Name(XWindowId window) const {
  const ServerErrorsNoted errors(display_.get());
  return NameOf(display_.get(), window);
}

std::optional<std::pair<WindowBox, WindowBox>> XWindowProbe::SizeLimits(XWindowId window) const {
  const ServerErrorsNoted errors(display_.get());
  XSizeHints hints{};
  long supplied = 0;
  // Both limits must be set: a window that gives only a minimum or only a maximum counts as having
  // none.
  if (XGetWMNormalHints(display_.get(), window, &hints, &supplied) == 0 ||
      (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize)) {
    return std::nullopt;
  }
  return std::pair{WindowBox{0, 0, hints.min_width, hints.min_height},
                   WindowBox{0, 0, hints.max_width, hints.max_height}};
}

std::vector<unsigned long> XWindowProbe::Longs(XWindowId window, const char* property) const {
  const ServerErrorsNoted errors(display_.get());
  const Property read = Read(display_.get(), window, property);
  // A missing property has format 0 and ends here as well, as do items of 8 or 16 bits.
  if (read.format != 32) {
    return {};
  }
  // Xlib hands 32-bit items out as longs, whatever the size of a long.
  const auto* items = reinterpret_cast<const unsigned long*>(read.data.get());
  return {items, items + read.count};
}

// False makes the server create an atom it does not know yet, so a new name gets a fresh atom
// rather than None.
unsigned long XWindowProbe::Intern(const char* name) const { return XInternAtom(display_.get(), name, False); }

bool XWindowProbe::RequestClose(XWindowId window) const {
  const ServerErrorsNoted errors(display_.get());
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display_.get(), "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display_.get(), "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. XSendEvent's
  // result does not show whether the window exists, so Any() waits for a BadWindow. True means the
  // message was delivered, not that the window has closed.
  return XSendEvent(display_.get(), window, False, NoEventMask, &message) != 0 && !errors.Any();
}

}  // namespace vintrel::test_support
