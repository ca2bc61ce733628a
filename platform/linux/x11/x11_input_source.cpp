#include "platform/linux/x11/x11_input_source.h"

#include <array>
#include <bitset>
#include <string>
#include <utility>

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/input/key_codes.h"

// Xlib's macros (True, False, None, ...) would clash with the names above:
// its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/xwayland_server.h"

namespace vintrel::linux_backend {
namespace {

constexpr std::int32_t kWheelNotch = 120;
constexpr int kWheelAway = 4;
constexpr int kWheelToward = 5;
// A program that moves the pointer (XWarpPointer) makes no raw event: the
// position is asked for every so many readings all the same, a few times a
// second at 60 readings a second.
constexpr int kReadingsBetweenPositionChecks = 8;

// DIMOUSESTATE button index of an X button: left, right, middle, then the
// first side button.
int ButtonIndexOf(int xButton) {
  switch (xButton) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 8: return 3;
    default: return -1;
  }
}

// What Start... forgets of the events that came before it.
enum class Forget { Nothing, Keys, Pointer };

}  // namespace

struct X11InputSource::Connection {
  OwnedDisplay display;
  Window root = 0;
  int xinputOpcode = -1;  // -1: no XInput2, every reading asks the server
  long roundTrips = 0;

  std::bitset<256> keysHeld;  // by X key code
  // Keys already down when the keyboard started (the key combination that
  // started the saver, say): they count once released and pressed anew.
  std::bitset<256> heldSinceStart;
  KeyBytes keysPressed{};     // by DirectInput code, since the last reading
  std::array<bool, 4> buttonsHeld{};
  std::array<bool, 4> buttonsPressed{};
  std::int32_t wheel = 0;
  bool pointerMoved = false;  // a move came since the position was last asked
  int readingsWithoutPosition = 0;
  int lastX = 0;
  int lastY = 0;
  bool hasPosition = false;
  // A screen that changed size (RandR) moves a pointer that was off the new
  // one: the server did that, not the user.
  int screenChangeEvent = -1;
  bool screenChanged = false;
  // XWayland's position is stale until its first window is entered: the
  // jump to the real one, which comes with no motion event, is no movement.
  bool positionKnownOnceEntered = false;
  bool awaitingEntry = false;

  void WatchTheScreen() {
    int event = 0;
    int error = 0;
    if (XRRQueryExtension(display.get(), &event, &error) == 0) return;
    XRRSelectInput(display.get(), root, RRScreenChangeNotifyMask);
    screenChangeEvent = event + RRScreenChangeNotify;
  }

  void SelectRawEvents() {
    int event = 0;
    int error = 0;
    int opcode = 0;
    if (XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error) == 0) {
      return;
    }
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display.get(), &major, &minor) != Success) {
      return;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XISetMask(bits.data(), XI_RawButtonPress);
    XISetMask(bits.data(), XI_RawButtonRelease);
    XISetMask(bits.data(), XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(display.get(), root, &mask, 1);
    XSync(display.get(), 0);
    roundTrips += 3;
    xinputOpcode = opcode;
  }

  // Whether a raw motion has the pointer's x or y (axes 0 and 1) move.
  static bool MovesThePointer(const XIRawEvent& raw) {
    const XIValuatorState& axes = raw.valuators;
    int value = 0;  // the values come for the axes set in the mask, in order
    for (int axis = 0; axis < axes.mask_len * 8; ++axis) {
      if (!XIMaskIsSet(axes.mask, axis)) continue;
      if (axis <= 1 && raw.raw_values[value] != 0.0) return true;
      ++value;
    }
    return false;
  }

  // Takes in the events that have arrived, without asking the server.
  void ReadEvents(Forget forget = Forget::Nothing) {
    while (XPending(display.get()) > 0) {
      XEvent event;
      XNextEvent(display.get(), &event);
      if (screenChangeEvent >= 0 && event.type == screenChangeEvent) {
        screenChanged = true;
        continue;
      }
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xinputOpcode ||
          XGetEventData(display.get(), cookie) == 0) {
        continue;
      }
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      const bool keyEvent = cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease;
      if ((forget == Forget::Keys && keyEvent) || (forget == Forget::Pointer && !keyEvent)) {
        XFreeEventData(display.get(), cookie);
        continue;
      }
      const auto code = static_cast<unsigned>(raw->detail);
      switch (cookie->evtype) {
        case XI_RawKeyPress:
          if (code < keysHeld.size()) {
            keysHeld.set(code);
            heldSinceStart.reset(code);
          }
          keysPressed[DirectInputKeyOf(code)] = 1;
          break;
        case XI_RawKeyRelease:
          if (code < keysHeld.size()) {
            keysHeld.reset(code);
            heldSinceStart.reset(code);
          }
          break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease: {
          const bool down = cookie->evtype == XI_RawButtonPress;
          if (raw->detail == kWheelAway || raw->detail == kWheelToward) {
            if (down) wheel += raw->detail == kWheelAway ? kWheelNotch : -kWheelNotch;
          } else if (const int index = ButtonIndexOf(raw->detail); index >= 0) {
            buttonsHeld[static_cast<std::size_t>(index)] = down;
            if (down) buttonsPressed[static_cast<std::size_t>(index)] = true;
          }
          break;
        }
        case XI_RawMotion:
          // Of the pointer's x or y: a wheel tells its turns as motion of
          // scroll axes too (XWayland does), which is no movement.
          pointerMoved = pointerMoved || MovesThePointer(*raw);
          break;
        default:
          break;
      }
      XFreeEventData(display.get(), cookie);
    }
  }

  // The keys down now, as the server has them. Its answer comes after every
  // event it sent before, so the events queued then are older than it.
  void QueryKeys() {
    std::array<char, 32> keymap{};
    XQueryKeymap(display.get(), keymap.data());
    ++roundTrips;
    keysHeld.reset();
    for (unsigned byte = 0; byte < keymap.size(); ++byte) {
      const auto bits = static_cast<unsigned char>(keymap[byte]);
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((bits & (1U << bit)) != 0) keysHeld.set(byte * 8 + bit);
      }
    }
  }

  // The pointer's position and held buttons; false when it is on another
  // screen of the display.
  bool QueryPointer(int& x, int& y, unsigned& buttonMask) {
    Window rootReturn = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    ++roundTrips;
    return XQueryPointer(display.get(), root, &rootReturn, &child, &x, &y, &windowX, &windowY, &buttonMask) != 0;
  }

  void HoldButtonsOf(unsigned mask) {
    buttonsHeld[0] = (mask & Button1Mask) != 0;
    buttonsHeld[1] = (mask & Button3Mask) != 0;
    buttonsHeld[2] = (mask & Button2Mask) != 0;
  }

  // Movement since the position was last asked for; `afterMotion`: a motion
  // event came since.
  void AddMovement(PointerReading& reading, bool afterMotion) {
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    if (!QueryPointer(x, y, mask)) return;
    // A change of the screen comes before the answer that saw its effect.
    ReadEvents();
    const bool movedByTheScreen = std::exchange(screenChanged, false);
    const bool jumped = hasPosition && (x != lastX || y != lastY);
    // A motion event means the server has the pointer: its position is the
    // real one from then on.
    const bool enteredAtRest = awaitingEntry && jumped && !afterMotion;
    if (afterMotion || jumped) awaitingEntry = false;
    if (hasPosition && !movedByTheScreen && !enteredAtRest) {
      reading.MoveX = x - lastX;
      reading.MoveY = y - lastY;
    }
    lastX = x;
    lastY = y;
    hasPosition = true;
    if (xinputOpcode < 0) HoldButtonsOf(mask);
  }
};

X11InputSource::X11InputSource(PointerPositionKnown known) : connection_(std::make_unique<Connection>()) {
  connection_->display = OpenOwnDisplay();
  if (!connection_->display) {
    const char* name = XDisplayName(nullptr);
    throw Error(E_FAIL_STATUS, std::string("Cannot reach the keyboard and mouse: no X display \"") +
                                   (name != nullptr ? name : "") + "\"");
  }
  connection_->root = DefaultRootWindow(connection_->display.get());
  connection_->SelectRawEvents();
  connection_->WatchTheScreen();
  connection_->positionKnownOnceEntered = known == PointerPositionKnown::OnceEntered;
}

X11InputSource::X11InputSource() : X11InputSource(PointerPositionKnown::FromTheStart) {
  Connection& c = *connection_;
  c.positionKnownOnceEntered = IsXWaylandServer(c.display.get(), c.roundTrips);
}

X11InputSource::~X11InputSource() = default;

bool X11InputSource::SeesTaps() const noexcept { return connection_->xinputOpcode >= 0; }

long X11InputSource::RoundTrips() const noexcept { return connection_->roundTrips; }

KeyBytes X11InputSource::ReadKeyboard() {
  Connection& c = *connection_;
  if (c.xinputOpcode < 0) {
    c.QueryKeys();
    c.heldSinceStart &= c.keysHeld;  // released since: counts when pressed again
  } else {
    c.ReadEvents();
  }
  KeyBytes keys = c.keysPressed;
  c.keysPressed.fill(0);
  const std::bitset<256> counted = c.keysHeld & ~c.heldSinceStart;
  for (unsigned code = 0; code < counted.size(); ++code) {
    if (counted.test(code)) keys[DirectInputKeyOf(code)] = 1;
  }
  return keys;
}

void X11InputSource::StartKeyboard() {
  Connection& c = *connection_;
  c.QueryKeys();
  c.ReadEvents(Forget::Keys);
  c.keysPressed.fill(0);
  c.heldSinceStart = c.keysHeld;
}

PointerReading X11InputSource::ReadPointer() {
  Connection& c = *connection_;
  PointerReading reading;
  if (c.xinputOpcode < 0) {
    c.AddMovement(reading, false);
  } else {
    c.ReadEvents();
    // The position tells the movement in pixels; a move may leave it where
    // it was (a pointer pushed against the screen's edge).
    const bool moved = std::exchange(c.pointerMoved, false);
    if (moved || ++c.readingsWithoutPosition >= kReadingsBetweenPositionChecks) {
      c.AddMovement(reading, moved);
      c.readingsWithoutPosition = 0;
    }
  }
  for (std::size_t index = 0; index < reading.Buttons.size(); ++index) {
    reading.Buttons[index] = c.buttonsPressed[index] || c.buttonsHeld[index];
  }
  reading.Wheel = c.wheel;
  c.buttonsPressed.fill(false);
  c.wheel = 0;
  return reading;
}

void X11InputSource::StartPointer() {
  Connection& c = *connection_;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  c.hasPosition = c.QueryPointer(x, y, mask);
  c.lastX = x;
  c.lastY = y;
  c.HoldButtonsOf(mask);
  c.ReadEvents(Forget::Pointer);
  c.awaitingEntry = c.positionKnownOnceEntered;
  c.pointerMoved = false;
  c.readingsWithoutPosition = 0;
  c.buttonsPressed.fill(false);
  c.wheel = 0;
}

}  // namespace vintrel::linux_backend
