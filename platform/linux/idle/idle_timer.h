#pragma once
// The watcher's own count of the idle time, for an inhibitor of the session
// released while the user is still idle: one timer, readable when it runs
// out, asleep otherwise.

#include <chrono>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::idle {

class IdleTimer {
 public:
  IdleTimer();  // throws IdleWatchFailure when there is no timer to be had

  [[nodiscard]] int Descriptor() const noexcept { return timer_.Get(); }
  void Start(std::chrono::seconds after);
  void Stop();
  // True when it ran out (read with the descriptor readable).
  bool RanOut();

 private:
  OwnedFd timer_;
};

}  // namespace vintrel::linux_backend::idle
