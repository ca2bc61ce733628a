#pragma once
// The saver's surfaces on a Wayland desktop: one per output while shown,
// following outputs as they come and go, each showing the whole frame at
// its own fit. Full-screen toplevels hold the screen or give it back
// (screen_hold.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "platform/linux/wayland/screen_hold.h"
#include "platform/linux/wayland/shared_frame.h"
#include "platform/linux/wayland/wayland_output_surface.h"

namespace vintrel::linux_backend::wayland {

class Display;

class SaverSurfaces {
 public:
  SaverSurfaces(std::shared_ptr<Display> display, Shell shell, Scaling scaling);
  SaverSurfaces(const SaverSurfaces&) = delete;
  SaverSurfaces& operator=(const SaverSurfaces&) = delete;
  ~SaverSurfaces();

  // A surface on every output, not yet shown: their first commit asks the
  // compositor for their sizes. False when it has not told them all by the
  // deadline (or broke the connection).
  bool Prepare(std::chrono::steady_clock::time_point deadline);
  // A surface on every output, and on each that comes later.
  void Show();
  // No surface anywhere (a message box is up) until shown again.
  void Hide();
  [[nodiscard]] bool Shown() const noexcept { return shown_; }
  // A first buffer for each surface. Throws vintrel::Error
  // (D3DERR_OUTOFVIDEOMEMORY, saying why) when one can't be made.
  void ReserveBuffers();

  // Surfaces for outputs that came, none for those gone or closed by the
  // compositor. Cheap when nothing changed.
  void FollowOutputs();
  // The desktop asked a surface to close (a toplevel's close).
  [[nodiscard]] bool CloseAsked() const;
  // Toplevels: whether they gave the screen back, judged now from what the
  // compositor told them.
  bool GaveBack();
  // Why they did, the first time it is asked; empty after that.
  std::string TakeWhyGivenBack();
  // A surface could not be given a buffer: the run can't go on.
  [[nodiscard]] bool CannotPresent() const noexcept { return cannotPresent_; }

  // Throws as ReserveBuffers, once the run can't go on.
  void Present(const software_device::Frame& frame, std::span<const software_device::FrameRect> const* changed);

  [[nodiscard]] Display& Connection() const noexcept { return *display_; }

 private:
  std::shared_ptr<Display> display_;
  Shell shell_;
  Scaling scaling_;
  std::unique_ptr<SharedFrame> shared_;  // the frame's own pixels, where the compositor scales them
  std::optional<ScreenHold> hold_;  // toplevels, while shown
  bool whyTold_ = false;
  bool wanted_ = false;  // surfaces exist: prepared or shown
  bool shown_ = false;
  bool cannotPresent_ = false;
  bool followed_ = false;  // the surfaces match the outputs of followedGeneration_
  std::uint64_t followedGeneration_ = 0;
  std::vector<std::unique_ptr<OutputSurface>> surfaces_;
};

}  // namespace vintrel::linux_backend::wayland
