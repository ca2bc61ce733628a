#pragma once
// Reading a window's property of 32-bit items (atoms, windows, cardinals).

#include <optional>
#include <vector>

#include <X11/Xlib.h>

namespace vintrel::linux_backend {

// The property's items, at most `most` of them; nothing when the window
// has no such property, it is of another type or can't be read.
std::optional<std::vector<unsigned long>> ReadProperty32(Display* display, Window window, Atom property, Atom type,
                                                         long most);

// Whether the property, a list of atoms, holds `wanted`.
bool PropertyHoldsAtom(Display* display, Window window, Atom property, Atom wanted, long most);

}  // namespace vintrel::linux_backend
