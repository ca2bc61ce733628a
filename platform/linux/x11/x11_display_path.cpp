/*
 * Opens saver windows on one shared connection, drains that connection's events to them, and picks
 * input sources and message box parents to match. With a host window, its guard is consulted at
 * each stage: before a window opens, for every event, and when deciding whether the run must end.
 */
#include "platform/linux/x11/x11_display_path.h"

#include "platform/linux/x11/host_input_source.h"
#include "platform/linux/x11/x11_input_source.h"
#include "platform/linux/x11/x11_message_box.h"
#include "platform/linux/x11/x11_saver_window.h"

namespace vintrel::linux_backend {

X11DisplayPath::X11DisplayPath(std::optional<HostWindow> hostWindow, MessageBoxFraming framing)
    : framing_(framing) {
  if (hostWindow) {
    hostWindow_ = std::make_unique<HostWindowGuard>(*hostWindow);
  }
}

X11DisplayPath::~X11DisplayPath() {
  if (hostWindow_) {
    // Runs while the connection member still exists, as members are destroyed only after this
    // body.
    hostWindow_->Settle();
  }
}

std::unique_ptr<SaverWindow> X11DisplayPath::OpenSaverWindow(NativeFormEvents events) {
  if (hostWindow_) {
    hostWindow_->Find();
  }
  // Later windows share this connection, so one Pump serves them all.
  if (!connection_) {
    connection_ = std::make_shared<X11Connection>();
  }
  return std::make_unique<X11SaverWindow>(
      hostWindow_ ? hostWindow_->Adopt(connection_) : SaverXWindow::CreateOwn(connection_), std::move(events));
}

InputSourceFactory X11DisplayPath::Input() {
  if (hostWindow_) {
    // The factories capture nothing, so they don't depend on this path staying alive.
    return [] { return std::make_shared<HostInputSource>(); };
  }
  return [] { return std::make_shared<X11InputSource>(); };
}

void X11DisplayPath::Pump(std::span<const SaverWindow* const> windows, bool idle, std::chrono::milliseconds wait) {
  bool cannotPresent = false;
  if (!idle) {  // a run is presenting: its windows follow the screen
    for (const SaverWindow* window : windows) {
      if (const auto* x = dynamic_cast<const X11SaverWindow*>(window)) {
        x->XWindow()->FollowTheScreen();
        // FollowTheScreen stands apart from the short-circuit, so every window follows even after
        // one has failed.
        cannotPresent = cannotPresent || x->XWindow()->CannotPresent();
      }
    }
  }
  if (connection_) {
    Display* const display = connection_->Get();
    connection_->WaitForEvents(wait);
    // XNextEvent blocks on an empty queue, hence the check before each call.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Handle(event, windows, idle);
    }
  }
  // The host's window went away (the host is done with the run), or the
  // frames can no longer be shown.
  if ((hostWindow_ && hostWindow_->WindowGone()) || cannotPresent) {
    // All windows are asked to close, not just the one that failed. The test comes after the event
    // loop, so it sees the guard's state once this batch has been handled.
    for (const SaverWindow* window : windows) {
      window->RequestClose();
    }
  }
}

void X11DisplayPath::Handle(const XEvent& event, std::span<const SaverWindow* const> windows, bool idle) {
  if (hostWindow_) {
    // The guard gets every event, including those for windows not in the list.
    hostWindow_->Notice(event);
  }
  for (const SaverWindow* window : windows) {
    const auto* x = dynamic_cast<const X11SaverWindow*>(window);
    if (x == nullptr || x->XWindow()->Id() != event.xany.window) continue;
    x->XWindow()->Notice(event);
    const WindowAtoms& atoms = connection_->Atoms();
    // The type is tested first because xclient is one member of a union and is valid only for a
    // ClientMessage.
    const bool closeAsked = event.type == ClientMessage && event.xclient.message_type == atoms.protocols &&
                            static_cast<Atom>(event.xclient.data.l[0]) == atoms.deleteWindow;
    // A key or button on a window with no run behind it closes it.
    const bool input = idle && (event.type == KeyPress || event.type == ButtonPress);
    if (closeAsked || input) window->RequestClose();
  }
}

void X11DisplayPath::ShowMessageBox(std::string_view title, std::string_view prompt,
                                    std::span<const SaverWindow* const> windows) {
  // Stays 0 when no X11 window is shown; otherwise the first shown one in the list becomes the
  // parent.
  std::uintptr_t parentWindow = 0;
  for (const SaverWindow* window : windows) {
    if (const auto* x = dynamic_cast<const X11SaverWindow*>(window); x != nullptr && x->IsShown()) {
      parentWindow = static_cast<std::uintptr_t>(x->XWindow()->Id());
      break;
    }
  }
  framing_(title, prompt, parentWindow, &ShowX11MessageBox);
}

}  // namespace vintrel::linux_backend
