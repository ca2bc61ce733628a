#pragma once
// A hang-up (SIGHUP: the session went away, or a host ending its display
// mode) ends the saver as SIGTERM does: through the normal tear-down where
// SIGTERM has a handler, else as SIGTERM's default would. A hang-up the
// parent chose to ignore (nohup) stays ignored.

#include <signal.h>

namespace vintrel::linux_backend {

class HangupAsTermination {
 public:
  HangupAsTermination();   // installs the SIGHUP handler
  ~HangupAsTermination();  // puts the earlier one back
  HangupAsTermination(const HangupAsTermination&) = delete;
  HangupAsTermination& operator=(const HangupAsTermination&) = delete;

 private:
  struct sigaction earlier_{};
  bool installed_ = false;
};

}  // namespace vintrel::linux_backend
