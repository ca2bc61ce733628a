#pragma once
// The display path's own connection to the X server: the saver's windows
// live on it and their events come through it. The presenter, the input
// source, the message box, the monitor list and the screen watch each keep
// a connection of their own, so that nothing they do waits on these events.

#include <X11/Xlib.h>

#include <chrono>
#include <memory>

#include "platform/linux/x11/owned_display.h"

namespace vintrel::linux_backend {

// The atoms the saver's windows use, interned together in one round trip.
struct WindowAtoms {
  Atom protocols, deleteWindow, takeFocus, ping;
  Atom wmState, fullScreen, fullScreenMonitors, bypassCompositor, activeWindow;
  Atom supportingCheck, supported;
  Atom name, utf8String, windowType, windowTypeNormal, pid, motifHints;
};

class X11Connection {
 public:
  // $DISPLAY; raises 68 "Device unavailable" when it can't be opened.
  X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  [[nodiscard]] Display* Get() const noexcept { return display_.get(); }
  [[nodiscard]] Window Root() const noexcept { return DefaultRootWindow(display_.get()); }
  [[nodiscard]] const WindowAtoms& Atoms() const noexcept { return atoms_; }

  // Waits up to `wait` for something to read, or for nothing when an event
  // is already queued; a signal cuts the wait short.
  void WaitForEvents(std::chrono::milliseconds wait) const;

  // Whether a window manager runs (EWMH), and whether it says it
  // understands `hint`.
  [[nodiscard]] bool WindowManagerRuns() const;
  [[nodiscard]] bool WindowManagerSupports(Atom hint) const;

 private:
  OwnedDisplay display_;
  WindowAtoms atoms_{};
};

}  // namespace vintrel::linux_backend
