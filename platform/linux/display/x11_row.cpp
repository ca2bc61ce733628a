#include "platform/linux/display/x11_row.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/display/x11_probe.h"
#include "platform/linux/process/module_beside.h"

namespace vintrel::linux_backend {
namespace {

class X11DisplayPathRow final : public DisplayPathRow {
 public:
  explicit X11DisplayPathRow(X11PathSource source) : source_(std::move(source)) {}

  [[nodiscard]] std::string_view Name() const override { return "x11"; }
  [[nodiscard]] bool Automatic() const override { return true; }
  // The last resort: where there is no X display either, opening it says so.
  [[nodiscard]] bool Offered() const override { return true; }
  [[nodiscard]] bool Hosts() const override { return true; }
  [[nodiscard]] bool ShowsBoxesWithoutThePath() const override { return true; }

  std::unique_ptr<DisplayPath> Open(const DisplayPathContext& context) override {
    std::unique_ptr<DisplayPath> path = source_(context.hostWindow);
    RequireAnsweringDisplay();
    return path;
  }

  void ReadyDialogs(bool steer) override {
    const bool overwrite = false;  // a GDK_BACKEND the user set stands
    if (steer) {
      setenv("GDK_BACKEND", "x11", overwrite);
    }
    RequireAnsweringDisplay();
  }

 private:
  // Raises 68 when the X display takes connections and never answers, where
  // Xlib would wait for it for ever. Asked once: start-up may ask for the
  // window twice, and each ask would wait the whole patience again.
  void RequireAnsweringDisplay() {
    if (!verdict_) {
      // Without a display named, no X display can be opened: said now, so
      // that it joins what the rows before found (a Wayland compositor
      // without a seat, say) instead of failing later on its own.
      const char* display = std::getenv("DISPLAY");
      verdict_ = display == nullptr ? "DISPLAY is not set"
                 : *display == '\0' ? "DISPLAY is empty"
                                     : DisplayThatDoesNotAnswer(display, kDisplayPatience);
    }
    if (!verdict_->empty()) {
      throw RuntimeError(kErrDeviceUnavailable, "cannot open the display: " + *verdict_);
    }
  }

  X11PathSource source_;
  std::optional<std::string> verdict_;  // why the display can't be used; empty: it can
};

}  // namespace

std::unique_ptr<DisplayPathRow> X11Row(X11PathSource source) {
  return std::make_unique<X11DisplayPathRow>(std::move(source));
}

X11PathSource X11ModuleIn(std::filesystem::path folder) {
  return [folder = std::move(folder)](std::optional<HostWindow> hostWindow) {
    const X11PathEntry& path =
        LoadModule<X11PathEntry>(folder, {kX11ModuleFile, kX11ModuleEntry, kX11ModuleMark, "the X11 display path",
                                          "X11 display path", ModuleScope::Program});
    return path.openPath(std::move(hostWindow), &ShowMessageBoxThrough);
  };
}

}  // namespace vintrel::linux_backend
