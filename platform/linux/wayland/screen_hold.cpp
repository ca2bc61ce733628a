/*
 * Judges each reading of the surfaces: it waits until one reading shows them holding the screen,
 * then watches for a loss. GiveBack records that loss with its reason, and later readings can't
 * undo or reword it.
 */
#include "platform/linux/wayland/screen_hold.h"

namespace vintrel::linux_backend::wayland {

ScreenHold::Verdict ScreenHold::GiveBack(std::string why) {
  verdict_ = Verdict::GivenBack;
  why_ = std::move(why);
  return verdict_;
}

ScreenHold::Verdict ScreenHold::Judge(const Reading& reading, Clock::time_point now) {
  if (verdict_ == Verdict::GivenBack) return verdict_;
  if (!held_) {
    if (reading.focused && reading.everyOutputShown && !reading.fullScreenLost) {
      held_ = true;
      return verdict_ = Verdict::Holding;
    }
    // An overlay goes on waiting here without limit; only toplevels can fail before they have
    // held.
    if (!toplevels_ || now - shown_ < kFirstHold) return verdict_ = Verdict::Waiting;
    if (!reading.everyOutputShown) {
      return GiveBack("the desktop did not put the saver's full-screen windows on every output");
    }
    if (reading.fullScreenLost) return GiveBack("the desktop did not keep the saver's windows full screen");
    return GiveBack("the desktop did not give the saver's full-screen windows the keyboard");
  }
  if (reading.fullScreenLost)
    return GiveBack("the desktop put one of the saver's windows back from full screen");
  if (reading.focused || !reading.keyboard) {
    unfocused_ = false;
    return verdict_;
  }
  // The gap is counted from the first unfocused reading: if that came at 1000 ms, the verdict
  // still stands at 1199 and the screen is given back at 1200.
  if (!unfocused_) {
    unfocused_ = true;
    unfocusedSince_ = now;
  }
  if (now - unfocusedSince_ < kFocusGap) return verdict_;
  return GiveBack("another window took the keyboard from the saver");
}

}  // namespace vintrel::linux_backend::wayland
