#pragma once
// How the saver reaches the screen: the seam every display path implements
// (x11/, wayland/). The runtime takes one path from the table of paths
// (display_paths.h) when a saver window first opens, and asks it for
// everything the saver window needs.

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/linux/input/input_source.h"
#include "platform/linux/display/saver_window.h"

namespace vintrel::linux_backend {

// How long a display may take to answer a new connection before it is given
// up: a server that takes the connection and never answers (stopped, frozen,
// or no server behind the socket) would hold the program for ever.
inline constexpr std::chrono::milliseconds kDisplayPatience{5000};

// Opens the keyboard and pointer source for a new DirectInput object.
using InputSourceFactory = std::function<std::shared_ptr<InputSource>()>;

class DisplayPath {
 public:
  DisplayPath() = default;
  DisplayPath(const DisplayPath&) = delete;
  DisplayPath& operator=(const DisplayPath&) = delete;
  virtual ~DisplayPath() = default;

  // A hidden saver window; raises 68 "Device unavailable" when there is
  // no display to open it on.
  virtual std::unique_ptr<SaverWindow> OpenSaverWindow(NativeFormEvents events) = 0;

  // Handles what the display has sent, waiting up to `wait` for something
  // first. Closing a window, the session ending or the display going asks
  // `windows` to close; so does a key or button when `idle` (no saver run
  // reads the input).
  virtual void Pump(std::span<const SaverWindow* const> windows, bool idle, std::chrono::milliseconds wait) = 0;

  // The keyboard and pointer of this display.
  [[nodiscard]] virtual InputSourceFactory Input() = 0;

  // Writes the prompt to standard error and shows it in a box over the
  // saver, answerable by keyboard; returns once it is dismissed, or at
  // once after SIGTERM or SIGINT (termination_signals.h).
  virtual void ShowMessageBox(std::string_view title, std::string_view prompt,
                              std::span<const SaverWindow* const> windows) = 0;
};

}  // namespace vintrel::linux_backend
