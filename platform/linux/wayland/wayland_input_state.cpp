#include "platform/linux/wayland/wayland_input_state.h"

#include "platform/linux/input/key_codes.h"

namespace vintrel::linux_backend {
namespace {

constexpr std::int32_t kWheelNotch = 120;
// The X key code of a Linux key code: the evdev layout.
constexpr std::uint32_t kXKeyCodeOffset = 8;
constexpr std::int64_t kFixedOne = 256;

int ButtonIndexOf(std::uint32_t code) {
  switch (code) {
    case WaylandInputState::kButtonLeft: return 0;
    case WaylandInputState::kButtonRight: return 1;
    case WaylandInputState::kButtonMiddle: return 2;
    case WaylandInputState::kButtonSide: return 3;
    default: return -1;
  }
}

// Whole pixels of `moved`, the rest kept for the next reading.
std::int32_t TakeWholePixels(std::int64_t& moved) {
  const std::int64_t pixels = moved / kFixedOne;  // toward zero: the sign's own rest stays
  moved -= pixels * kFixedOne;
  return static_cast<std::int32_t>(pixels);
}

}  // namespace

void WaylandInputState::KeyboardEnter(std::span<const std::uint32_t> keysHeld) {
  // Keys held as the keyboard comes are the user's from before (the key
  // that started the saver, say): they count once released and pressed.
  static_cast<void>(keysHeld);
  keysHeld_.reset();
}

void WaylandInputState::KeyboardLeave() { keysHeld_.reset(); }

void WaylandInputState::Key(std::uint32_t code, bool pressed) {
  const std::uint32_t xCode = code + kXKeyCodeOffset;
  if (xCode >= keysHeld_.size()) {
    if (pressed) {
      keysPressed_[0] = 1;  // a key beyond the table still counts
      pressSeen_ = true;
    }
    return;
  }
  keysHeld_.set(xCode, pressed);
  if (pressed) {
    keysPressed_[DirectInputKeyOf(xCode)] = 1;
    pressSeen_ = true;
  }
}

void WaylandInputState::PointerEnter(std::int32_t x, std::int32_t y) {
  // Entering is no movement: the surface may have appeared under a resting
  // pointer, or the pointer crossed onto another output's surface.
  position_.emplace(x, y);
}

void WaylandInputState::PointerLeave() {
  position_.reset();
  buttonsHeld_.fill(false);
}

void WaylandInputState::PointerMotion(std::int32_t x, std::int32_t y) {
  if (position_) {
    movedX_ += std::int64_t{x} - position_->first;
    movedY_ += std::int64_t{y} - position_->second;
  }
  position_.emplace(x, y);
}

void WaylandInputState::Button(std::uint32_t code, bool pressed) {
  if (pressed) {
    pressSeen_ = true;
  }
  const int index = ButtonIndexOf(code);
  if (index < 0) {
    return;
  }
  buttonsHeld_[static_cast<std::size_t>(index)] = pressed;
  if (pressed) {
    buttonsPressed_[static_cast<std::size_t>(index)] = true;
  }
}

void WaylandInputState::VerticalAxis(std::int32_t value, std::int32_t steps) {
  if (value == 0) {
    return;
  }
  const std::int32_t notches = steps != 0 ? (steps < 0 ? -steps : steps) : 1;
  wheel_ += (value > 0 ? -kWheelNotch : kWheelNotch) * notches;
}

KeyBytes WaylandInputState::ReadKeyboard() {
  KeyBytes keys = keysPressed_;
  keysPressed_.fill(0);
  for (unsigned code = 0; code < keysHeld_.size(); ++code) {
    if (keysHeld_.test(code)) keys[DirectInputKeyOf(code)] = 1;
  }
  return keys;
}

void WaylandInputState::StartKeyboard() {
  // Keys held now count once let go and pressed again, as every input
  // source has it, however recently they went down.
  keysPressed_.fill(0);
  keysHeld_.reset();
}

PointerReading WaylandInputState::ReadPointer() {
  PointerReading reading;
  reading.MoveX = TakeWholePixels(movedX_);
  reading.MoveY = TakeWholePixels(movedY_);
  reading.Wheel = wheel_;
  for (std::size_t index = 0; index < reading.Buttons.size(); ++index) {
    reading.Buttons[index] = buttonsPressed_[index] || buttonsHeld_[index];
  }
  buttonsPressed_.fill(false);
  wheel_ = 0;
  return reading;
}

void WaylandInputState::StartPointer() {
  movedX_ = 0;
  movedY_ = 0;
  wheel_ = 0;
  buttonsPressed_.fill(false);
}

bool WaylandInputState::TakePressSeen() noexcept { return std::exchange(pressSeen_, false); }

}  // namespace vintrel::linux_backend
