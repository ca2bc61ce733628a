#pragma once
// SIGTERM, SIGINT and SIGHUP (a session gone, a host ending its display
// mode) end the process whatever it is waiting for. One handler for the
// process notes the request and wakes whoever watches the wake descriptor,
// so the run ends through its normal tear-down; should that not be over
// within the grace (the process blocked on a display that never answers, a
// frozen X server), the process ends at once with the status its tear-down
// would have given. A signal the parent chose to ignore (nohup) stays
// ignored.

namespace vintrel::linux_backend {

class TerminationSignals {
 public:
  // One for the process, made before anything can block.
  TerminationSignals();
  ~TerminationSignals();  // puts the earlier handlers back
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  bool active_ = false;
};

// True once one of the signals came: the process is on its way out, and
// nothing more should wait for the user.
[[nodiscard]] bool TerminationRequested() noexcept;
// Readable once one of the signals came; -1 when no handler is in place.
[[nodiscard]] int TerminationWakeDescriptor() noexcept;
// The status the process ends with when the grace runs out (0 until set).
void SetStatusIfCutShort(int status) noexcept;

// How long the normal tear-down may take after a signal, in seconds.
inline constexpr unsigned kTerminationGraceSeconds = 1;

}  // namespace vintrel::linux_backend
