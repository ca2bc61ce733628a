#include "platform/linux/wayland/wayland_row.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_display_path.h"

namespace vintrel::linux_backend {
namespace {

// The dialog toolkit's backend is Wayland's, unless the user set one.
void SteerDialogsToWayland() {
  const bool overwrite = false;
  setenv("GDK_BACKEND", "wayland", overwrite);
}

class WaylandDisplayPathRow final : public DisplayPathRow {
 public:
  explicit WaylandDisplayPathRow(wayland::Shell shell) : shell_(shell) {}

  [[nodiscard]] std::string_view Name() const override {
    return shell_ == wayland::Shell::LayerOverlay ? "wayland" : "wayland-toplevel";
  }
  [[nodiscard]] bool Automatic() const override { return shell_ == wayland::Shell::LayerOverlay; }
  [[nodiscard]] bool Offered() const override {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0';
  }

  std::unique_ptr<DisplayPath> Open(const DisplayPathContext& context) override {
    std::string why;
    std::shared_ptr<wayland::Display> display = wayland::Display::Connect(nullptr, kDisplayPatience, why);
    if (!display) {
      throw RuntimeError(kErrDeviceUnavailable, why);
    }
    // Wayland's message boxes are the dialog toolkit's, on Wayland too.
    return std::make_unique<WaylandDisplayPath>(std::move(display), shell_,
                                                [dialogs = context.dialogs]() -> const DialogToolkit* {
                                                  SteerDialogsToWayland();
                                                  return dialogs ? dialogs() : nullptr;
                                                });
  }

  void ReadyDialogs(bool steer) override {
    // The toolkit would wait for a compositor that never answers as long as
    // it takes: it is asked here first, within the patience, once.
    if (!verdict_) {
      std::string why;
      verdict_ = wayland::Display::Connect(nullptr, kDisplayPatience, why) ? std::string() : why;
    }
    if (!verdict_->empty()) {
      throw RuntimeError(kErrDeviceUnavailable, *verdict_);
    }
    if (steer) {
      SteerDialogsToWayland();
    }
  }

 private:
  wayland::Shell shell_;
  std::optional<std::string> verdict_;  // why dialogs can't show on it; empty: they can
};

}  // namespace

std::unique_ptr<DisplayPathRow> WaylandRow(wayland::Shell shell) {
  return std::make_unique<WaylandDisplayPathRow>(shell);
}

}  // namespace vintrel::linux_backend
