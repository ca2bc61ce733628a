#pragma once
// Where the input devices get the system keyboard and pointer from. The X11
// source reads the whole display; tests use sources of their own.

#include <array>
#include <cstdint>

namespace vintrel::linux_backend {

// One byte per DirectInput key code: non-zero for a key that is down now or
// went down since the previous reading.
using KeyBytes = std::array<std::uint8_t, 256>;

struct PointerReading {
  std::int32_t MoveX = 0;  // movement since the previous reading
  std::int32_t MoveY = 0;
  std::int32_t Wheel = 0;  // 120 per notch, away from the user positive
  std::array<bool, 4> Buttons{};  // down now or pressed since the previous reading
};

class InputSource {
 public:
  InputSource() = default;
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  virtual ~InputSource() = default;

  // Keys down now, plus keys that went down since the previous reading or
  // the last StartKeyboard.
  virtual KeyBytes ReadKeyboard() = 0;
  // Forgets key presses that came before.
  virtual void StartKeyboard() = 0;

  virtual PointerReading ReadPointer() = 0;
  // Counts movement, wheel and presses afresh from now: whatever happened
  // before never reads as movement.
  virtual void StartPointer() = 0;
};

}  // namespace vintrel::linux_backend
