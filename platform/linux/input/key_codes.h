#pragma once
// X key codes (the evdev layout every current X server uses: kernel key
// code + 8) to DirectInput key codes.

#include <cstdint>

namespace vintrel::linux_backend {

// The DirectInput code of an X key code. A key without one (media keys and
// the like) reads as code 0, which no key uses, so it still counts as a key
// that is down.
std::uint8_t DirectInputKeyOf(unsigned xKeyCode);

}  // namespace vintrel::linux_backend
