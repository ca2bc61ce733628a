#include "platform/linux/wayland/saver_surfaces.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"

namespace vintrel::linux_backend::wayland {

SaverSurfaces::SaverSurfaces(std::shared_ptr<Display> display, Shell shell)
    : display_(std::move(display)), shell_(shell) {}

SaverSurfaces::~SaverSurfaces() {
  surfaces_.clear();
  static_cast<void>(display_->Dispatch());  // the compositor hears of it now
}

bool SaverSurfaces::Prepare(std::chrono::steady_clock::time_point deadline) {
  wanted_ = true;
  followed_ = false;
  FollowOutputs();
  const auto allConfigured = [this] {
    return std::all_of(surfaces_.begin(), surfaces_.end(),
                       [](const auto& surface) { return surface->Configured() || surface->Closed(); });
  };
  while (!allConfigured()) {
    if (display_->RoundtripBy(deadline) != Display::Answer::Answered) return false;
    FollowOutputs();
  }
  return true;
}

void SaverSurfaces::Show() {
  wanted_ = true;
  shown_ = true;
  followed_ = false;
  FollowOutputs();
}

void SaverSurfaces::Hide() {
  wanted_ = false;
  shown_ = false;
  surfaces_.clear();
  static_cast<void>(display_->Dispatch());
}

void SaverSurfaces::FollowOutputs() {
  const bool anyClosed = std::any_of(surfaces_.begin(), surfaces_.end(),
                                     [](const std::unique_ptr<OutputSurface>& surface) { return surface->Closed(); });
  if (!wanted_ || (followed_ && followedGeneration_ == display_->OutputsGeneration() && !anyClosed)) {
    return;
  }
  followed_ = true;
  followedGeneration_ = display_->OutputsGeneration();
  const auto& outputs = display_->Outputs();
  // An output that changed its scale gets a surface made anew at it.
  const auto stillFits = [&](const OutputSurface& surface) {
    return std::any_of(outputs.begin(), outputs.end(), [&](const auto& output) {
      return output->name == surface.OutputName() && output->scale == surface.OutputScale();
    });
  };
  std::erase_if(surfaces_, [&](const std::unique_ptr<OutputSurface>& surface) {
    return surface->Closed() || !stillFits(*surface);
  });
  for (const auto& output : outputs) {
    const bool covered = std::any_of(surfaces_.begin(), surfaces_.end(),
                                     [&](const auto& surface) { return surface->OutputName() == output->name; });
    // An output is covered once described: its scale is known then.
    if (!covered && output->described) {
      surfaces_.push_back(std::make_unique<OutputSurface>(*display_, *output, shell_));
    }
  }
}

bool SaverSurfaces::CloseAsked() const {
  return std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& surface) { return surface->CloseAsked(); });
}

void SaverSurfaces::ReserveBuffers() {
  for (const auto& surface : surfaces_) {
    surface->ReserveBuffer();
  }
}

void SaverSurfaces::Present(const software_device::Frame& frame,
                            std::span<const software_device::FrameRect> const* changed) {
  FollowOutputs();
  try {
    for (const auto& surface : surfaces_) {
      surface->Present(frame, changed);
    }
  } catch (const Error&) {
    cannotPresent_ = true;  // told once, as any failed present is; the run then ends
    throw;
  }
}

}  // namespace vintrel::linux_backend::wayland
