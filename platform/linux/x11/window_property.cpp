/*
 * Fetches a window property in a single request, copies it out of Xlib's memory, and builds the
 * search for an atom on that read.
 */
#include "platform/linux/x11/window_property.h"

#include <algorithm>

#include <X11/Xatom.h>

namespace vintrel::linux_backend {

std::optional<std::vector<unsigned long>> ReadProperty32(Display* display, Window window, Atom property, Atom type,
                                                         long most) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // Success alone is not enough: a missing property or one of another type also returns it, with
  // no items. A property that exists but is empty passes and gives an empty vector, not nothing.
  const bool read = XGetWindowProperty(display, window, property, 0, most, False, type, &actualType, &format, &count,
                                       &after, &value) == Success &&
                    value != nullptr && actualType == type && format == 32;
  std::optional<std::vector<unsigned long>> items;
  if (read) {
    // Xlib hands 32-bit items over as longs, whatever a long's width.
    const auto* longs = reinterpret_cast<const unsigned long*>(value);
    items.emplace(longs, longs + count);
  }
  if (value != nullptr) XFree(value);
  return items;
}

bool PropertyHoldsAtom(Display* display, Window window, Atom property, Atom wanted, long most) {
  const std::optional<std::vector<unsigned long>> atoms = ReadProperty32(display, window, property, XA_ATOM, most);
  // An unreadable property counts as not holding the atom, and one beyond the first `most` items
  // is not found.
  return atoms && std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
}

}  // namespace vintrel::linux_backend
