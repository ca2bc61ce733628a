#pragma once
// What a Wayland seat's keyboard and pointer have told, kept as the
// DirectInput-shaped readings of an InputSource. Only what the user does
// while a saver surface has the keyboard or the pointer counts: a surface
// being entered, the keys already held when the keyboard enters and the
// pointer's first position on a surface are no input, so a saver that
// appears under a resting pointer, or while a key is still held from
// starting it, keeps running. Pure bookkeeping: the seat's listeners feed
// it (wayland_seat.cpp), and its tests feed it directly.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/linux/input/input_source.h"

namespace vintrel::linux_backend {

class WaylandInputState {
 public:
  // Linux input event codes, as wl_keyboard and wl_pointer give them.
  static constexpr std::uint32_t kButtonLeft = 0x110;
  static constexpr std::uint32_t kButtonRight = 0x111;
  static constexpr std::uint32_t kButtonMiddle = 0x112;
  static constexpr std::uint32_t kButtonSide = 0x113;

  // The keyboard.
  void KeyboardEnter(std::span<const std::uint32_t> keysHeld);
  void KeyboardLeave();
  void Key(std::uint32_t code, bool pressed);

  // The pointer; positions in 1/256 surface pixels (wl_fixed_t).
  void PointerEnter(std::int32_t x, std::int32_t y);
  void PointerLeave();
  void PointerMotion(std::int32_t x, std::int32_t y);
  void Button(std::uint32_t code, bool pressed);
  // A vertical wheel turn: value toward the user positive (wl_pointer's
  // sense); steps the notches it came with (0: not told, one notch).
  void VerticalAxis(std::int32_t value, std::int32_t steps);

  KeyBytes ReadKeyboard();
  void StartKeyboard();
  PointerReading ReadPointer();
  void StartPointer();

  // Whether a key or button went down since the last call: on a saver
  // window that no run reads, that closes it.
  bool TakePressSeen() noexcept;

 private:
  std::bitset<256> keysHeld_;  // by X key code; only keys pressed while we had the keyboard
  KeyBytes keysPressed_{};     // by DirectInput code, since the last reading
  std::array<bool, 4> buttonsHeld_{};
  std::array<bool, 4> buttonsPressed_{};
  std::int32_t wheel_ = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> position_;  // none until a surface has the pointer
  std::int64_t movedX_ = 0;  // 1/256 pixels not yet read
  std::int64_t movedY_ = 0;
  bool pressSeen_ = false;
};

}  // namespace vintrel::linux_backend
