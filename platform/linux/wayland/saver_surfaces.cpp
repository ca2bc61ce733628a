#include "platform/linux/wayland/saver_surfaces.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"
#include "platform/linux/wayland/session_bus_call.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_seat.h"

namespace vintrel::linux_backend::wayland {
namespace {

// An output that hasn't taken its frame for this long shows nothing new.
constexpr std::chrono::milliseconds kStalePane{250};

// GNOME Shell shows its overview over every window, a new full-screen one
// too (and after login it starts with it), and heeds no activation that
// doesn't follow the user's input. Its own interface on the session bus
// closes the overview; elsewhere the bus answers that no one has the name.
void LeaveGnomeOverview() {
  const std::string address = SessionBusAddress();
  if (address.empty()) return;
  static_cast<void>(CallOnBus(address,
                              BusMessage(2, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set")
                                  .String("org.gnome.Shell")
                                  .String("OverviewActive")
                                  .BooleanVariant(false),
                              std::chrono::milliseconds{1000}));
}

}  // namespace

SaverSurfaces::SaverSurfaces(std::shared_ptr<Display> display, Shell shell, Scaling scaling)
    : display_(std::move(display)), shell_(shell), scaling_(scaling) {
  if (scaling_ == Scaling::Compositor) {
    shared_ = std::make_unique<SharedFrame>(display_->Shm());
  }
}

SaverSurfaces::~SaverSurfaces() {
  surfaces_.clear();  // before the frame's buffers they show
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
  const bool toplevels = std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& surface) { return surface->IsToplevel(); });
  hold_.emplace(ScreenHold::Clock::now(), toplevels);
  if (toplevels) {
    LeaveGnomeOverview();
    // The desktop may show something over new windows (GNOME's overview)
    // or leave the keyboard where it was: asked to make one active, it
    // shows them and gives them the keyboard, where it heeds the request.
    surfaces_.front()->RequestActivation();
  }
}

void SaverSurfaces::Hide() {
  wanted_ = false;
  shown_ = false;
  hold_.reset();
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
      surfaces_.push_back(std::make_unique<OutputSurface>(*display_, *output, shell_, scaling_, shared_.get()));
    }
  }
}

bool SaverSurfaces::CloseAsked() const {
  return std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& surface) { return surface->CloseAsked(); });
}

std::string SaverSurfaces::TakeWhyGivenBack() {
  if (!hold_ || hold_->Why().empty() || std::exchange(whyTold_, true)) return {};
  return hold_->Why();
}

bool SaverSurfaces::GaveBack() {
  if (!hold_) return false;
  ScreenHold::Reading reading;
  reading.keyboard = display_->TheSeat().HasKeyboard();
  const wl_surface* focus = display_->TheSeat().KeyboardFocus();
  for (const auto& surface : surfaces_) {
    reading.focused = reading.focused || surface->Surface() == focus || surface->Activated();
    reading.fullScreenLost = reading.fullScreenLost || surface->LostFullScreen();
  }
  // Where the compositor tells no surface which outputs it shows on
  // (cage 0.1.4 tells none), it can't be known, and is not held against it.
  const bool told = std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& surface) { return surface->ShowsAnywhere(); });
  reading.everyOutputShown =
      !told || std::all_of(display_->Outputs().begin(), display_->Outputs().end(), [&](const auto& output) {
        return !output->described || std::any_of(surfaces_.begin(), surfaces_.end(), [&](const auto& surface) {
          return surface->ShowsOn(output->output);
        });
      });
  return hold_->Judge(reading, ScreenHold::Clock::now()) == ScreenHold::Verdict::GivenBack;
}

void SaverSurfaces::ReserveBuffers() {
  for (const auto& surface : surfaces_) {
    surface->ReserveBuffer();
  }
}

void SaverSurfaces::Present(const software_device::Frame& frame,
                            std::span<const software_device::FrameRect> const* changed) {
  FollowOutputs();
  if (shared_) {
    shared_->Owe(changed);  // once a frame: every output shows the same buffers
    // Every output takes the frame together, so that the buffer shown
    // before is let go by all of them at once: two buffers serve. One that
    // has not taken a frame for a while (its output is off) is not waited
    // for, and keeps its buffer: one more serves the others.
    bool anyFresh = false;
    std::size_t stale = 0;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& surface : surfaces_) surface->CountWaitingPanes(now, kStalePane, anyFresh, stale);
    if (anyFresh) {
      for (const auto& surface : surfaces_) surface->OwePanes(changed);
      return;
    }
    shared_->AllowBuffers(2 + stale);
  }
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
