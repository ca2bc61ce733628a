#pragma once
// The saver window as a native form: an SDL window without frame or title.

#include <memory>

#include "platform/linux/window/sdl_video.h"
#include "platform/native_form.h"

namespace vintrel::linux_backend {

class SdlSaverWindow final : public NativeForm {
 public:
  SdlSaverWindow(std::shared_ptr<SdlWindow> window, NativeFormEvents events)
      : window_(std::move(window)), events_(std::move(events)) {}

  // The SDL window id: never 0.
  [[nodiscard]] WindowHandle Handle() const override { return static_cast<WindowHandle>(window_->Id()); }
  void Show() override;
  // Never asked for: the saver window has no controls.
  [[nodiscard]] std::string ControlText(std::string_view) const override { return {}; }
  void SetControlText(std::string_view, std::string_view) override {}

  // The window manager, the session or a key on a window with no run behind
  // it asks the window to close.
  void RequestClose() const { events_.CloseRequest(); }

  [[nodiscard]] const std::shared_ptr<SdlWindow>& Window() const noexcept { return window_; }

 private:
  std::shared_ptr<SdlWindow> window_;
  NativeFormEvents events_;
};

}  // namespace vintrel::linux_backend
