#pragma once
// Whether the saver's full-screen toplevels hold the screen. Where the
// saver is a window of the desktop (no layer shell: GNOME, weston, cage),
// the desktop may show something over it, or give the keyboard to another
// window: a run half covered and blind to keys must not go on. So the
// windows must, soon after they are shown, have the keyboard (or be the
// desktop's active window) and show on every output; and once they have,
// the run gives the screen back, at once, when none of them has the
// keyboard any more or one is put back from full screen, as a Windows saver
// ends when it is deactivated. Pure: the surfaces read what the compositor
// told them, this decides (saver_surfaces.cpp).

#include <chrono>
#include <string>

namespace vintrel::linux_backend::wayland {

class ScreenHold {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the desktop has, after the windows are shown, to give them
  // the keyboard and a place on every output.
  static constexpr std::chrono::milliseconds kFirstHold{5000};
  // How long none may have the keyboard before the screen is given back:
  // the keyboard moving from one of the saver's windows to another leaves
  // the first before it enters the second.
  static constexpr std::chrono::milliseconds kFocusGap{200};

  // What the surfaces say now.
  struct Reading {
    bool focused = false;          // one has the keyboard or is the active window
    bool fullScreenLost = false;   // one was full screen and no longer is
    bool everyOutputShown = false;  // every output shows one of them
  };
  enum class Verdict { Waiting, Holding, GivenBack };

  explicit ScreenHold(Clock::time_point shown) : shown_(shown) {}

  Verdict Judge(const Reading& reading, Clock::time_point now);
  // Why the screen was given back, to be said once.
  [[nodiscard]] const std::string& Why() const noexcept { return why_; }

 private:
  Verdict GiveBack(std::string why);

  Clock::time_point shown_;
  bool held_ = false;
  bool unfocused_ = false;
  Clock::time_point unfocusedSince_{};
  Verdict verdict_ = Verdict::Waiting;
  std::string why_;
};

}  // namespace vintrel::linux_backend::wayland
