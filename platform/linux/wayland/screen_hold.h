#pragma once
// Whether the saver's surfaces hold the screen. Where the saver is a
// window of the desktop (no layer shell: GNOME, weston, cage), the desktop
// may show something over it, or give the keyboard to another window; even
// over a layer-shell overlay a desktop may give a new window the keyboard
// (KWin does): a run half covered or blind to keys must not go on. So
// full-screen toplevels must, soon after they are shown, have the keyboard
// (or be the desktop's active window) and show on every output; and once
// the saver's surfaces have had the keyboard, the run gives the screen
// back, at once, when the seat's keyboard is on none of them any more or a
// toplevel is put back from full screen, as a Windows saver ends when it is
// deactivated. A keyboard that goes away (a device unplugged) is no loss.
// Pure: the surfaces read what the compositor told them, this decides
// (saver_surfaces.cpp).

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
    bool focused = false;           // one has the keyboard or is the active window
    bool keyboard = false;          // the seat has a keyboard
    bool fullScreenLost = false;    // one was full screen and no longer is
    bool everyOutputShown = false;  // every output shows one of them
  };
  enum class Verdict { Waiting, Holding, GivenBack };

  // `toplevels`: the surfaces are windows of the desktop, which must hold
  // the screen from the start; an overlay is over everything already.
  ScreenHold(Clock::time_point shown, bool toplevels) : shown_(shown), toplevels_(toplevels) {}

  Verdict Judge(const Reading& reading, Clock::time_point now);
  // Why the screen was given back, to be said once.
  [[nodiscard]] const std::string& Why() const noexcept { return why_; }

 private:
  Verdict GiveBack(std::string why);

  Clock::time_point shown_;
  bool toplevels_;
  bool held_ = false;
  bool unfocused_ = false;
  Clock::time_point unfocusedSince_{};
  Verdict verdict_ = Verdict::Waiting;
  std::string why_;
};

}  // namespace vintrel::linux_backend::wayland
