/*
 * Keeps a Wayland seat's keyboard and pointer in step with what the seat says it has, and passes
 * their events on to the input state. Binding the seat leads to a capabilities event, which gets
 * or drops the devices; their listeners then feed key, button, motion and wheel events to the
 * state. The callbacks also note the keyboard's focus and the pointer's last enter, which hiding
 * the cursor depends on. Callbacks run while the display is dispatched, with the Seat's own
 * address as their data, so it must stay in place while its proxies live.
 */
#include "platform/linux/wayland/wayland_seat.h"

#include <span>

#include <unistd.h>
#include <wayland-client.h>

namespace vintrel::linux_backend::wayland {

struct SeatListeners {
  static Seat& Of(void* data) { return *static_cast<Seat*>(data); }

  // The keyboard: only raw key codes are read, so the keymap is not needed.
  static void Keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
  static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys) {
    Of(data).keyboardFocus_ = surface;
    // The array's size is in bytes: 12 bytes are three held keys, and an empty array gives an
    // empty span.
    const auto* first = static_cast<const std::uint32_t*>(keys->data);
    Of(data).state_.KeyboardEnter(std::span<const std::uint32_t>(first, keys->size / sizeof(std::uint32_t)));
  }
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    Of(data).keyboardFocus_ = nullptr;
    Of(data).state_.KeyboardLeave();
  }
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    Of(data).state_.Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
  }
  static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t) {}
  static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    Seat& seat = Of(data);
    // The serial and the inside flag are set before the cursor is hidden, since HideCursorIfAsked
    // reads both. Each enter needs this anew: the protocol leaves the cursor's image undefined
    // until the client sets it.
    seat.enterSerial_ = serial;
    seat.pointerInside_ = true;
    seat.HideCursorIfAsked();
    seat.state_.PointerEnter(x, y);
  }
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    Seat& seat = Of(data);
    seat.pointerInside_ = false;
    seat.state_.PointerLeave();
  }
  static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Of(data).state_.PointerMotion(x, y);
  }
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    Of(data).state_.Button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
  }
  static void Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
    Seat& seat = Of(data);
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) {
      // Notches come just ahead of their axis event and are used up by it. After a discrete 1, the
      // next vertical axis event passes 1 and the one after passes 0, so a notch isn't counted
      // twice.
      seat.state_.VerticalAxis(value, std::exchange(seat.discreteSteps_, 0));
    }
  }
  // Events of no use here still need a handler: libwayland aborts on an event whose listener entry
  // is null.
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void AxisDiscrete(void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) Of(data).discreteSteps_ = discrete;
  }
  // Not sent at the version bound (5); there for the listener's sake.
  static void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

  // Entries must stand in the order of the protocol's events. libwayland keeps the pointer to the
  // table, not a copy, so it needs static storage.
  static constexpr wl_keyboard_listener kKeyboard{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};
  static constexpr wl_pointer_listener kPointer{PointerEnter, PointerLeave, Motion,   Button,       Axis,
                                                Frame,        AxisSource,   AxisStop, AxisDiscrete, AxisValue120};
};

namespace {

void SeatName(void*, wl_seat*, const char*) {}

}  // namespace

namespace {

// Before version 3 a device can only be forgotten, not released.
void Release(wl_keyboard* keyboard, std::uint32_t version) {
  if (version >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(keyboard); else wl_keyboard_destroy(keyboard);
}
void Release(wl_pointer* pointer, std::uint32_t version) {
  if (version >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(pointer); else wl_pointer_destroy(pointer);
}

}  // namespace

// The devices go before the seat they came from. Each is let go by its own version rule: at
// version 4 the keyboard and pointer are released, but the seat is just destroyed.
Seat::~Seat() {
  if (keyboard_ != nullptr) Release(keyboard_, version_);
  if (pointer_ != nullptr) Release(pointer_, version_);
  if (seat_ != nullptr) {
    if (version_ >= WL_SEAT_RELEASE_SINCE_VERSION) wl_seat_release(seat_); else wl_seat_destroy(seat_);
  }
}

void Seat::Bind(wl_seat* seat, std::uint32_t version) {
  static constexpr wl_seat_listener kListener{Capabilities, SeatName};
  seat_ = seat;
  version_ = version;
  wl_seat_add_listener(seat_, &kListener, this);
}

// The bits are the seat's full present set, not a change, so they are compared with the devices
// held. Going from 3 (pointer and keyboard) to 1 (pointer) drops the keyboard and leaves the
// pointer as it is.
void Seat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  Seat& self = *static_cast<Seat*>(data);
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard && self.keyboard_ == nullptr) {
    self.keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self.keyboard_, &SeatListeners::kKeyboard, data);
  } else if (!keyboard && self.keyboard_ != nullptr) {
    Release(self.keyboard_, self.version_);
    self.keyboard_ = nullptr;
    // A released keyboard sends no leave event, so its focus and the state are cleared here by
    // hand.
    self.keyboardFocus_ = nullptr;
    self.state_.KeyboardLeave();
  }
  if (pointer && self.pointer_ == nullptr) {
    self.pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self.pointer_, &SeatListeners::kPointer, data);
  } else if (!pointer && self.pointer_ != nullptr) {
    Release(self.pointer_, self.version_);
    self.pointer_ = nullptr;
    // Cleared so that a pointer got later isn't given a cursor request with the old one's serial
    // before it has entered.
    self.pointerInside_ = false;
    self.state_.PointerLeave();
  }
}

void Seat::SetCursorVisible(bool visible) {
  // The device says so every frame: only a change is sent.
  if (visible == cursorVisible_) {
    return;
  }
  cursorVisible_ = visible;
  // Does nothing while the pointer is elsewhere; the wish is kept in cursorVisible_ and carried
  // out at the next enter.
  HideCursorIfAsked();
}

void Seat::HideCursorIfAsked() {
  // No cursor surface: the pointer shows nothing over ours. Shown again, the
  // compositor's own cursor comes back when the pointer next enters.
  if (!cursorVisible_ && pointer_ != nullptr && pointerInside_) {
    wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
  }
}

}  // namespace vintrel::linux_backend::wayland
