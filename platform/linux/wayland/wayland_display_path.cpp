/*
 * Opens the saver's windows on Wayland, pumps the connection's events for them and makes room for
 * message boxes. OpenSaverWindow remembers the surfaces it makes by weak pointer; Pump and
 * ShowMessageBox walk that list and skip those already gone. Pump turns a lost connection, a close
 * request, surfaces that can't present or were given back, and a press while idle into
 * RequestClose on every window it is handed.
 */
#include "platform/linux/wayland/wayland_display_path.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/error.h"

#include "platform/linux/wayland/wayland_input_source.h"
#include "platform/linux/box/message_box.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_seat.h"
#include "platform/linux/wayland/wayland_saver_window.h"
#include "platform/linux/wayland/saver_surfaces.h"

namespace vintrel::linux_backend {
namespace {

// Falls back to the other shell without testing it, which relies on Display::Connect refusing a
// compositor that has neither.
wayland::Shell OfferedShell(const wayland::Display& display, wayland::Shell wanted) {
  if (wanted == wayland::Shell::LayerOverlay && display.LayerShell() == nullptr) {
    return wayland::Shell::FullScreenToplevel;
  }
  if (wanted == wayland::Shell::FullScreenToplevel && display.WmBase() == nullptr) {
    return wayland::Shell::LayerOverlay;
  }
  return wanted;
}

void CloseAll(std::span<const SaverWindow* const> windows) {
  for (const SaverWindow* window : windows) {
    window->RequestClose();
  }
}

}  // namespace

// shell_ is worked out from the member display_, as the parameter has been moved from by then.
// This needs display_ to stay declared before shell_ in the class.
WaylandDisplayPath::WaylandDisplayPath(std::shared_ptr<wayland::Display> display, wayland::Shell shell,
                                       ToolkitSource boxes)
    : display_(std::move(display)), shell_(OfferedShell(*display_, shell)), boxes_(std::move(boxes)) {}

WaylandDisplayPath::~WaylandDisplayPath() = default;

std::unique_ptr<SaverWindow> WaylandDisplayPath::OpenSaverWindow(NativeFormEvents events) {
  auto surfaces = std::make_shared<wayland::SaverSurfaces>(display_, shell_, wayland::ScalingFor(*display_, shell_));
  // A compositor that never tells a surface its size would leave the saver
  // invisible, and nothing on the screen to end it.
  if (!surfaces->Prepare(std::chrono::steady_clock::now() + kDisplayPatience)) {
    throw RuntimeError(kErrDeviceUnavailable, "the Wayland compositor did not give the saver's surfaces their size within " +
                                                  std::to_string(kDisplayPatience.count() / 1000) + " seconds");
  }
  // Drops the entries of closed windows first, so the list doesn't grow with each window opened.
  std::erase_if(surfaces_, [](const auto& known) { return known.expired(); });
  surfaces_.push_back(surfaces);
  // Handles count up from 1, so 0 isn't given to a window.
  return std::make_unique<WaylandSaverWindow>(std::move(surfaces), ++lastHandle_, std::move(events));
}

void WaylandDisplayPath::Pump(std::span<const SaverWindow* const> windows, bool idle,
                              std::chrono::milliseconds wait) {
  if (!display_->Dispatch(wait)) {
    CloseAll(windows);  // the compositor went away: the session is over
    return;
  }
  bool closeAsked = false;
  for (const auto& known : surfaces_) {
    // The lock keeps the surfaces alive through this round of the loop, whatever the calls do.
    if (const auto surfaces = known.lock()) {
      surfaces->FollowOutputs();
      closeAsked = closeAsked || surfaces->CloseAsked() || surfaces->CannotPresent();
      if (surfaces->GaveBack()) {
        closeAsked = true;
        if (const std::string why = surfaces->TakeWhyGivenBack(); !why.empty()) {
          std::fprintf(stderr, "vintrel: %s: the saver ends\n", why.c_str());
        }
      }
    }
  }
  // A press that no run reads (none is polling the input) closes the window.
  const bool pressed = display_->TheSeat().State().TakePressSeen();
  // The press is fetched in a statement of its own: inside this condition, short-circuiting would
  // skip the call whenever `idle` is false or a close was already asked.
  if (closeAsked || (idle && pressed)) {
    CloseAll(windows);
  }
}

InputSourceFactory WaylandDisplayPath::Input() {
  // The factory holds its own share of the display, so it can be used after this path is gone.
  return [display = display_] { return std::make_shared<WaylandInputSource>(display); };
}

void WaylandDisplayPath::ShowMessageBox(std::string_view title, std::string_view prompt,
                                        std::span<const SaverWindow* const> windows) {
  static_cast<void>(windows);
  // The overlay would cover the box and keep the keyboard: the saver steps
  // aside while the box is up, and comes back after.
  std::vector<std::shared_ptr<wayland::SaverSurfaces>> hidden;
  for (const auto& known : surfaces_) {
    // Only surfaces now shown are hidden and noted, so the loop at the end doesn't bring up any
    // that were down before.
    if (auto surfaces = known.lock(); surfaces && surfaces->Shown()) {
      surfaces->Hide();
      hidden.push_back(std::move(surfaces));
    }
  }
  // Both an empty source and one that returns null end up as NoDisplay in the function below.
  const DialogToolkit* toolkit = boxes_ ? boxes_() : nullptr;
  ShowMessageBoxThrough(title, prompt, 0, [toolkit](const MessageBoxRequest& request) {
    return toolkit != nullptr ? toolkit->ShowMessageBox(request) : MessageBoxAnswer::NoDisplay;
  });
  for (const auto& surfaces : hidden) {
    surfaces->Show();
  }
}

}  // namespace vintrel::linux_backend
