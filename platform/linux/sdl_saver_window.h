#pragma once
// The saver window as a native form: an SDL window without frame or title.

#include <memory>

#include "platform/linux/native_form.h"
#include "platform/linux/sdl_video.h"

namespace vintrel::linux_backend {

// VB's "Control not found": the saver window has no controls.
inline constexpr std::int32_t kErrControlNotFound = 730;

class SdlSaverWindow final : public NativeForm {
 public:
  explicit SdlSaverWindow(std::shared_ptr<SdlWindow> window) : window_(std::move(window)) {}

  // The SDL window id: never 0.
  [[nodiscard]] WindowHandle Handle() const override { return static_cast<WindowHandle>(window_->Id()); }
  void Show() override;
  [[nodiscard]] std::string ControlText(std::string_view control) const override;
  void SetControlText(std::string_view control, std::string_view text) override;

  [[nodiscard]] const std::shared_ptr<SdlWindow>& Window() const noexcept { return window_; }

 private:
  std::shared_ptr<SdlWindow> window_;
};

}  // namespace vintrel::linux_backend
