#pragma once
// When the watcher shows the saver: once each time the user goes idle, while
// nothing holds idleness off and no saver shows. The source honours the
// inhibitors it knows of itself (the X server's suspension, a Wayland
// surface's inhibitor); the session's inhibitors on the bus are held here.
// One released while the user is still idle starts the idle time anew, as
// the sources do for theirs: the saver comes a whole idle time after it,
// unless the user is back first. A run that ends with the user still idle
// (it failed, it crashed) is not followed by another until the user has
// been back and idle again.

namespace vintrel::linux_backend::idle {

struct IdleStep {
  enum class Timer { Leave, Start, Stop };
  bool showSaver = false;
  Timer timer = Timer::Leave;  // the watcher's own count of the idle time

  friend bool operator==(const IdleStep&, const IdleStep&) = default;
};

class IdleDecision {
 public:
  IdleStep UserIdle();
  IdleStep UserActive();
  IdleStep InhibitorsHeld(bool held);
  IdleStep TimerRanOut();
  // The saver the last step showed has ended.
  void SaverEnded() { saverShowing_ = false; }

  [[nodiscard]] bool SaverShowing() const { return saverShowing_; }

 private:
  [[nodiscard]] bool MayShow() const { return idle_ && !inhibited_ && !shownThisIdle_ && !saverShowing_; }
  IdleStep Show();

  bool idle_ = false;
  bool inhibited_ = false;
  bool shownThisIdle_ = false;
  bool saverShowing_ = false;
  bool timing_ = false;
};

}  // namespace vintrel::linux_backend::idle
