#pragma once
// The Wayland display path: the saver's surfaces on every output, the
// seat's keyboard and pointer, message boxes of the dialog toolkit's (GTK
// on Wayland) over the saver: its surfaces are taken down while a box is
// up, so the box has the screen and the keyboard.

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/wayland/wayland_output_surface.h"

namespace vintrel::linux_backend {

namespace wayland {
class Display;
class SaverSurfaces;
}  // namespace wayland

class WaylandDisplayPath final : public DisplayPath {
 public:
  // The dialog toolkit, or null where it can't be had (the box is then the
  // line on standard error alone).
  using ToolkitSource = std::function<const DialogToolkit*()>;

  // Surfaces of `shell` where the compositor offers it, the other shell
  // where it doesn't.
  WaylandDisplayPath(std::shared_ptr<wayland::Display> display, wayland::Shell shell, ToolkitSource boxes);
  ~WaylandDisplayPath() override;

  std::unique_ptr<SaverWindow> OpenSaverWindow(NativeFormEvents events) override;
  void Pump(std::span<const SaverWindow* const> windows, bool idle, std::chrono::milliseconds wait) override;
  [[nodiscard]] InputSourceFactory Input() override;
  void ShowMessageBox(std::string_view title, std::string_view prompt,
                      std::span<const SaverWindow* const> windows) override;

 private:
  std::shared_ptr<wayland::Display> display_;
  wayland::Shell shell_;
  ToolkitSource boxes_;
  WindowHandle lastHandle_ = 0;
  std::vector<std::weak_ptr<wayland::SaverSurfaces>> surfaces_;  // of the windows opened
};

}  // namespace vintrel::linux_backend
