/*
 * Opens a display connection, interns the window atoms on it, and answers two kinds of question:
 * whether events are waiting, and what the window manager announces on the root window. The
 * constructor throws before any atom is asked for when the display can't be opened.
 */
#include "platform/linux/x11/x11_connection.h"

#include <poll.h>

#include "platform/error.h"

// Xlib's macros would clash with the names above: its headers come last.
#include <X11/Xatom.h>

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/window_property.h"

namespace vintrel::linux_backend {

X11Connection::X11Connection() : display_(OpenOwnDisplay()) {
  if (!display_) {
    throw RuntimeError(kErrDeviceUnavailable, "cannot open " + NamedXDisplay());
  }
  const auto atoms = InternAtoms<17>(
      display_.get(),
      {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_STATE",
       "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS", "_NET_WM_BYPASS_COMPOSITOR",
       "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_NAME", "UTF8_STRING",
       "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_PID", "_MOTIF_WM_HINTS"});
  // Filled by position: the names above must stay in the order of WindowAtoms' fields, and as all
  // are Atom, the compiler won't notice a swap.
  atoms_ = {atoms[0], atoms[1],  atoms[2],  atoms[3],  atoms[4],  atoms[5],  atoms[6],  atoms[7], atoms[8],
            atoms[9], atoms[10], atoms[11], atoms[12], atoms[13], atoms[14], atoms[15], atoms[16]};
}

void X11Connection::WaitForEvents(std::chrono::milliseconds wait) const {
  Display* const display = display_.get();
  // Events Xlib has already read no longer make the socket readable, so poll alone would sleep
  // past them. XPending also sends the buffered requests.
  if (wait.count() <= 0 || XPending(display) > 0) return;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  poll(&connection, 1, static_cast<int>(wait.count()));
}

bool X11Connection::WindowManagerRuns() const {
  const auto check = ReadProperty32(display_.get(), Root(), atoms_.supportingCheck, XA_WINDOW, 1);
  return check && check->size() == 1;
}

bool X11Connection::WindowManagerSupports(Atom hint) const {
  // Without a running window manager the list of hints isn't read at all.
  return WindowManagerRuns() && PropertyHoldsAtom(display_.get(), Root(), atoms_.supported, hint, 1024);
}

}  // namespace vintrel::linux_backend
