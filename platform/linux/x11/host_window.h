#pragma once
// The window a screen-saver host gives a hosted run (XScreenSaver's own
// window, its settings' preview pane, the root window): drawn into,
// followed when its size changes, and never mapped, moved, resized, grabbed
// or destroyed from here. When it goes away the run ends.

#include <cstdint>
#include <memory>

#include "platform/linux/hosting/hack_options.h"
#include "platform/linux/x11/saver_x_window.h"

namespace vintrel::linux_backend {

class XWindowWatch;

// One for the process. From the moment the window is adopted until the
// guard goes, X errors about the host's window (it went away while a frame
// was on its way) say that the window is gone, where Xlib would end the
// process. Errors about anything else go where they went before.
class HostWindowGuard {
 public:
  explicit HostWindowGuard(HostWindow window);
  ~HostWindowGuard();
  HostWindowGuard(const HostWindowGuard&) = delete;
  HostWindowGuard& operator=(const HostWindowGuard&) = delete;

  // Finds the host's window; raises 68 "Device unavailable" when the host
  // named no window or the window isn't there.
  void Find();
  // The window found, on the path's connection.
  std::shared_ptr<SaverXWindow> Adopt(std::shared_ptr<X11Connection> connection);

  // Takes in one event of the path's connection: the window's destruction is one.
  void Notice(const XEvent& event);
  [[nodiscard]] bool WindowGone() const noexcept;
  // Takes in what the server still has to say about the window, before the
  // path's connection closes.
  void Settle();

 private:
  HostWindow window_;
  std::uint32_t found_ = 0;    // the X window to draw into, once found
  std::uint32_t adopted_ = 0;  // ... once adopted
  std::shared_ptr<X11Connection> connection_;  // once adopted
  std::unique_ptr<XWindowWatch> watch_;        // ... and what errors say of it
};

}  // namespace vintrel::linux_backend
