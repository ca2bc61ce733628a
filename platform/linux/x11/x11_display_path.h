#pragma once
// The X11 display path: the saver's X windows (or a host's window, adopted)
// and their events on a connection of the path's own, the X server's
// keyboard and pointer, Xlib message boxes.

#include <memory>
#include <optional>

#include "platform/linux/box/message_box.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/hosting/hack_options.h"
#include "platform/linux/x11/host_window.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_path_module.h"

namespace vintrel::linux_backend {

class X11DisplayPath final : public DisplayPath {
 public:
  // A hosted run draws into the host's window, and its keys and pointer
  // are the host's to watch. Message boxes go through `framing`.
  X11DisplayPath(std::optional<HostWindow> hostWindow, MessageBoxFraming framing);
  ~X11DisplayPath() override;

  std::unique_ptr<SaverWindow> OpenSaverWindow(NativeFormEvents events) override;
  void Pump(std::span<const SaverWindow* const> windows, bool idle, std::chrono::milliseconds wait) override;
  [[nodiscard]] InputSourceFactory Input() override;
  void ShowMessageBox(std::string_view title, std::string_view prompt,
                      std::span<const SaverWindow* const> windows) override;

 private:
  // Handles one event of the path's connection.
  void Handle(const XEvent& event, std::span<const SaverWindow* const> windows, bool idle);

  std::unique_ptr<HostWindowGuard> hostWindow_;  // outlives the connection
  std::shared_ptr<X11Connection> connection_;    // opened with the first saver window
  MessageBoxFraming framing_;
};

// A source that gives the path linked in: for tests that link it themselves.
inline X11PathSource LinkedX11Path() {
  return [](std::optional<HostWindow> hostWindow) -> std::unique_ptr<DisplayPath> {
    return std::make_unique<X11DisplayPath>(std::move(hostWindow), &ShowMessageBoxThrough);
  };
}

}  // namespace vintrel::linux_backend
