#include "platform/windows/keys_held_at_start.h"

#include <algorithm>

namespace vintrel::windows_backend {

namespace {

// Virtual keys that only extended keys send: the cluster between the main
// keys and the keypad, keypad /, the right-hand modifiers, the Windows and
// menu keys, Print Screen. Wine's MapVirtualKey leaves the extended mark off
// some of them (Delete, the arrows, keypad /), which would name the keypad's
// or the main keys' twins instead.
bool OnlyExtended(unsigned virtualKey) {
  constexpr std::array<unsigned, 17> kKeys{
      0x21, 0x22, 0x23, 0x24,  // Page Up, Page Down, End, Home
      0x25, 0x26, 0x27, 0x28,  // the arrows
      0x2C, 0x2D, 0x2E,        // Print Screen, Insert, Delete
      0x5B, 0x5C, 0x5D,        // left and right Windows, menu
      0x6F,                    // keypad /
      0xA3, 0xA5,              // right Ctrl, right Alt
  };
  return std::find(kKeys.begin(), kKeys.end(), virtualKey) != kKeys.end();
}

}  // namespace

std::optional<std::uint8_t> DirectInputKeyCode(unsigned virtualKey, unsigned scanCode) {
  constexpr unsigned kVirtualPause = 0x13, kVirtualNumLock = 0x90;
  constexpr std::uint8_t kPause = 0xC5, kNumLock = 0x45;
  if (virtualKey == kVirtualPause) return kPause;
  if (virtualKey == kVirtualNumLock) return kNumLock;
  if ((scanCode & 0xFFU) == 0) return std::nullopt;
  const bool extended = (scanCode >> 8U) == 0xE0U || (scanCode >> 8U) == 0xE1U || OnlyExtended(virtualKey);
  return static_cast<std::uint8_t>((scanCode & 0x7FU) | (extended ? 0x80U : 0U));
}

void KeysHeldAtStart::Start(const KeyStates& down) {
  held_.reset();
  for (std::size_t key = 0; key < down.size(); ++key) {
    if (down[key] != 0) held_.set(key);
  }
}

void KeysHeldAtStart::Filter(KeyStates& reading) {
  if (held_.none()) return;
  for (std::size_t key = 0; key < reading.size(); ++key) {
    if (!held_.test(key)) continue;
    if (reading[key] == 0) {
      held_.reset(key);  // let go: its next press counts
    } else {
      reading[key] = 0;
    }
  }
}

}  // namespace vintrel::windows_backend
