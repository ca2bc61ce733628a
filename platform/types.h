#pragma once
// Basic value types shared by the program and every backend.

#include <cstdint>

namespace vintrel {

// Truth values are 16 bits wide: True is -1, False is 0, and any non-zero
// value tests as True.
using Boolean = std::int16_t;
inline constexpr Boolean True = -1;
inline constexpr Boolean False = 0;

// A native window handle as the backends hand it out; 0 means "none".
using WindowHandle = std::intptr_t;

}  // namespace vintrel
