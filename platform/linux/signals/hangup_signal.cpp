/*
 * Passes SIGHUP on as SIGTERM for as long as the object lives, then puts back the SIGHUP action it
 * saved.
 */
#include "platform/linux/signals/hangup_signal.h"

namespace vintrel::linux_backend {
namespace {

extern "C" void RaiseTermination(int) {
  // Async-signal-safe: SIGTERM's handler or default action takes it from here.
  raise(SIGTERM);
}

}  // namespace

HangupAsTermination::HangupAsTermination() {
  sigaction(SIGHUP, nullptr, &earlier_);
  // installed_ stays false here, so the destructor leaves the signal ignored too.
  if (earlier_.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action{};
  action.sa_handler = RaiseTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ = sigaction(SIGHUP, &action, nullptr) == 0;
}

HangupAsTermination::~HangupAsTermination() {
  if (installed_) {
    sigaction(SIGHUP, &earlier_, nullptr);
  }
}

}  // namespace vintrel::linux_backend
