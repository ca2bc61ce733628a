#pragma once
// The seat's keyboard and pointer: their events kept as input readings
// (WaylandInputState), and the pointer hidden over the saver's surfaces.
// Only the first seat is followed: the one a desktop has.

#include <cstdint>
#include <utility>

#include "platform/linux/wayland/wayland_input_state.h"

struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_surface;

namespace vintrel::linux_backend::wayland {

class Seat {
 public:
  Seat() = default;
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;
  ~Seat();

  // Version 5 gives the wheel's notches (axis_discrete) and release requests.
  static constexpr std::uint32_t kVersion = 5;

  // Follows the seat the registry named, bound at `version` (up to kVersion).
  void Bind(wl_seat* seat, std::uint32_t version);
  [[nodiscard]] bool Bound() const noexcept { return seat_ != nullptr; }

  [[nodiscard]] WaylandInputState& State() noexcept { return state_; }
  // The surface the keyboard is on (null: none of this client's), and
  // whether the seat has a keyboard at all.
  [[nodiscard]] wl_surface* KeyboardFocus() const noexcept { return keyboardFocus_; }
  [[nodiscard]] bool HasKeyboard() const noexcept { return keyboard_ != nullptr; }
  // Whether the pointer shows over the saver's surfaces (hidden by default).
  void SetCursorVisible(bool visible);

 private:
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  void HideCursorIfAsked();

  wl_seat* seat_ = nullptr;
  std::uint32_t version_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_surface* keyboardFocus_ = nullptr;
  WaylandInputState state_;
  bool cursorVisible_ = false;
  std::uint32_t enterSerial_ = 0;
  bool pointerInside_ = false;
  std::int32_t discreteSteps_ = 0;  // the wheel's notches of the axis event to come

  friend struct SeatListeners;
};

}  // namespace vintrel::linux_backend::wayland
