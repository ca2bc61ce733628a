#pragma once
// Atoms by name, interned together in one round trip.

#include <array>
#include <cstddef>

#include <X11/Xlib.h>

namespace vintrel::linux_backend {

template <std::size_t Count>
std::array<Atom, Count> InternAtoms(Display* display, std::array<const char*, Count> names) {
  std::array<Atom, Count> atoms{};
  // Xlib's parameter is not const, though it never writes to the names.
  XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(Count), False, atoms.data());
  return atoms;
}

}  // namespace vintrel::linux_backend
