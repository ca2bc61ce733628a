#pragma once
// SIGTERM and SIGINT while the program waits in a loop of its own, such as a
// message box: the signal wakes the loop, and once the wait is over it takes
// the course it would have taken without the wait (SDL's handler asks the
// saver to close; with no handler the process ends by the signal).

namespace vintrel::linux_backend {

class TerminationWatch {
 public:
  // Catches both signals, unless one is ignored; the handlers there before
  // are kept.
  TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;
  // Puts the handlers back, then raises the signal that came, if one did.
  ~TerminationWatch();

  // Readable once a signal has come; -1 where no watch could be set up.
  [[nodiscard]] int WakeDescriptor() const noexcept;

 private:
  bool active_ = false;  // one watch at a time: a second does nothing
};

// True once SIGTERM or SIGINT has come while a watch was on: the process is
// on its way out, and nothing more should wait for the user.
[[nodiscard]] bool TerminationRequested() noexcept;

}  // namespace vintrel::linux_backend
