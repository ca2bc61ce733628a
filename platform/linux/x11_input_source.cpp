/*
 * Reads keyboard and mouse by joining two sources: presses gathered from raw events since the last
 * reading, and the state the server reports at the moment of asking. Every reading and every start
 * first drains the event queue into shared tallies, then takes or clears its own. A keyboard
 * reading therefore leaves button presses and wheel turns for the next pointer reading, and the
 * other way round. Without XInput2 the tallies stay empty and the server's state alone is
 * reported.
 */
#include "platform/linux/x11_input_source.h"

#include <array>
#include <string>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/key_codes.h"

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vintrel::linux_backend {
namespace {

constexpr std::int32_t kWheelNotch = 120;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// DIMOUSESTATE button index of an X button: left, right, middle, then the
// first side button.
int ButtonIndexOf(int xButton) {
  // X numbers the middle button 2 and the right one 3, the reverse of the order wanted here. Any
  // other button gives -1, which Drain ignores.
  switch (xButton) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 8: return 3;
    default: return -1;
  }
}

}  // namespace

// The connection and what has built up between readings. Drain fills keysPressed, buttonsPressed
// and wheel; the reading or start of that device empties them.
struct X11InputSource::Connection {
  std::unique_ptr<Display, DisplayCloser> display;
  Window root = 0;
  int xinputOpcode = -1;  // -1: no XInput2, taps go unseen

  KeyBytes keysPressed{};
  std::array<bool, 4> buttonsPressed{};
  std::int32_t wheel = 0;
  int lastX = 0;
  int lastY = 0;
  // Whether lastX and lastY hold a real position to measure movement from.
  bool hasPosition = false;

  void SelectRawEvents() {
    int event = 0;
    int error = 0;
    int opcode = 0;
    if (XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error) == 0) {
      return;
    }
    // In and out: the version this client speaks goes in, the server's comes back.
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display.get(), &major, &minor) != Success) {
      return;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawButtonPress);
    // Master devices only: asking for all devices would bring a press once from the physical
    // device and again from its master.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(display.get(), root, &mask, 1);
    XSync(display.get(), 0);
    // Set last, so that any early return above leaves -1, and with it SeesTaps false.
    xinputOpcode = opcode;
  }

  // Takes in every event the server has generated up to now.
  void Drain() {
    // Waits until the server has handled everything sent so far, which brings the events it
    // generated before that into the queue; 0 keeps them there.
    XSync(display.get(), 0);
    while (XPending(display.get()) > 0) {
      XEvent event;
      XNextEvent(display.get(), &event);
      XGenericEventCookie* cookie = &event.xcookie;
      // Events of other kinds are dropped here. The order matters: XGetEventData comes last, so
      // data is fetched only for events that go on to XFreeEventData below.
      if (cookie->type != GenericEvent || cookie->extension != xinputOpcode ||
          XGetEventData(display.get(), cookie) == 0) {
        continue;
      }
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      if (cookie->evtype == XI_RawKeyPress) {
        keysPressed[DirectInputKeyOf(static_cast<unsigned>(raw->detail))] = 1;
      } else if (cookie->evtype == XI_RawButtonPress) {
        // X reports wheel steps as presses of buttons 4 (up) and 5 (down). Three up and one down
        // between readings add up to 240.
        if (raw->detail == 4) {
          wheel += kWheelNotch;
        } else if (raw->detail == 5) {
          wheel -= kWheelNotch;
        } else if (const int index = ButtonIndexOf(raw->detail); index >= 0) {
          buttonsPressed[static_cast<std::size_t>(index)] = true;
        }
      }
      XFreeEventData(display.get(), cookie);
    }
  }

  // The pointer's position and held buttons; false when it is on another
  // screen of the display.
  bool QueryPointer(int& x, int& y, unsigned& buttonMask) const {
    Window rootReturn = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    return XQueryPointer(display.get(), root, &rootReturn, &child, &x, &y, &windowX, &windowY, &buttonMask) != 0;
  }
};

// Throws before any use of the connection, so the other methods can rely on an open display.
// Missing XInput2 is no error.
X11InputSource::X11InputSource() : connection_(std::make_unique<Connection>()) {
  connection_->display.reset(XOpenDisplay(nullptr));
  if (!connection_->display) {
    const char* name = XDisplayName(nullptr);
    throw Error(E_FAIL_STATUS, std::string("Cannot reach the keyboard and mouse: no X display \"") +
                                   (name != nullptr ? name : "") + "\"");
  }
  connection_->root = DefaultRootWindow(connection_->display.get());
  connection_->SelectRawEvents();
}

X11InputSource::~X11InputSource() = default;

bool X11InputSource::SeesTaps() const noexcept { return connection_->xinputOpcode >= 0; }

// A key counts as down if it was pressed since the last reading or is held now, so one tapped and
// released in between still shows up, in one reading.
KeyBytes X11InputSource::ReadKeyboard() {
  Connection& c = *connection_;
  c.Drain();
  KeyBytes keys = c.keysPressed;
  c.keysPressed.fill(0);
  std::array<char, 32> keymap{};
  XQueryKeymap(c.display.get(), keymap.data());
  for (unsigned byte = 0; byte < keymap.size(); ++byte) {
    const auto bits = static_cast<unsigned char>(keymap[byte]);
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((bits & (1U << bit)) != 0) {
        // The keymap has one bit for each of 256 key codes, lowest bit first: code 38 is bit 6 of
        // byte 4.
        keys[DirectInputKeyOf(byte * 8 + bit)] = 1;
      }
    }
  }
  return keys;
}

// Forgets earlier presses, so the first reading doesn't report keys tapped before it; keys still
// held will show.
void X11InputSource::StartKeyboard() {
  connection_->Drain();
  connection_->keysPressed.fill(0);
}

PointerReading X11InputSource::ReadPointer() {
  Connection& c = *connection_;
  c.Drain();
  PointerReading reading;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  if (c.QueryPointer(x, y, mask)) {
    // Without an earlier position there is no movement to tell, and it stays at PointerReading's
    // initial value. While the pointer is on another screen the last position is kept, and the
    // next movement is measured from there.
    if (c.hasPosition) {
      reading.MoveX = x - c.lastX;
      reading.MoveY = y - c.lastY;
    }
    c.lastX = x;
    c.lastY = y;
    c.hasPosition = true;
  }
  reading.Buttons = c.buttonsPressed;
  // A press since the last reading or a button held now both count. Button3Mask goes with index 1,
  // as in ButtonIndexOf.
  reading.Buttons[0] = reading.Buttons[0] || (mask & Button1Mask) != 0;
  reading.Buttons[1] = reading.Buttons[1] || (mask & Button3Mask) != 0;
  reading.Buttons[2] = reading.Buttons[2] || (mask & Button2Mask) != 0;
  reading.Wheel = c.wheel;
  c.buttonsPressed.fill(false);
  c.wheel = 0;
  return reading;
}

// Makes the present position the zero point, so the first reading tells movement from here on, and
// drops earlier presses and wheel turns.
void X11InputSource::StartPointer() {
  Connection& c = *connection_;
  c.Drain();
  c.buttonsPressed.fill(false);
  c.wheel = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  // False when the pointer is on another screen; the coordinates stored next are then not used,
  // and the next successful reading sets new ones.
  c.hasPosition = c.QueryPointer(x, y, mask);
  c.lastX = x;
  c.lastY = y;
}

}  // namespace vintrel::linux_backend
