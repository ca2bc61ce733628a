#pragma once
// Keeps keys that were already down when the keyboard was acquired out of
// its readings until they are let go: a saver started from a key
// combination must not take those keys for the user's wish to end it. Once
// let go, a key counts again from its next press. (The mouse's resting
// pointer is the same idea: pointer_stillness.h.)
//
// The system's own repeats of a held key keep it down in DirectInput's
// readings; only a reading in which it is up lets it go.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace vintrel::windows_backend {

// One byte a DirectInput key code, non-zero while the key is down.
using KeyStates = std::array<std::uint8_t, 256>;

// The DirectInput key code of a key the system names by its virtual key and
// its scan code as MapVirtualKey's MAPVK_VK_TO_VSC_EX gives it (0xE0 or 0xE1
// in the high byte for an extended key); nothing for a key with no scan code.
// Most codes are the scan code with 0x80 added for an extended key; Pause
// (sent as E1 1D, which would read as Right Ctrl) and Num Lock (flagged
// extended, which would read as Pause) are DirectInput's own, and a virtual
// key only an extended key sends is taken as extended whatever the system's
// table says.
[[nodiscard]] std::optional<std::uint8_t> DirectInputKeyCode(unsigned virtualKey, unsigned scanCode);

class KeysHeldAtStart {
 public:
  // The keys down as the keyboard was acquired.
  void Start(const KeyStates& down);
  // Clears the keys held since the start from a reading; those that read
  // as up are let go.
  void Filter(KeyStates& reading);

 private:
  std::bitset<256> held_;
};

}  // namespace vintrel::windows_backend
