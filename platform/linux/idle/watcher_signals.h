#pragma once
// SIGTERM, SIGINT and SIGHUP end the watcher: they are blocked and read from
// a descriptor in its loop, so it takes a showing saver down with it and
// puts back what it changed before it ends. A signal the parent chose to
// ignore (nohup) stays ignored. SIGPIPE is ignored: a display or bus that
// goes is told by the failing write, not by the signal. The saver's
// process starts with none of this (ForSaverProcess).

#include <signal.h>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::idle {

class WatcherSignals {
 public:
  WatcherSignals();  // throws IdleWatchFailure when they can't be had
  ~WatcherSignals();
  WatcherSignals(const WatcherSignals&) = delete;
  WatcherSignals& operator=(const WatcherSignals&) = delete;

  [[nodiscard]] int Descriptor() const noexcept { return descriptor_.Get(); }
  // True when one of the signals came (read with the descriptor readable).
  bool StopAsked();

  // In a child between fork and exec: every signal unblocked and SIGPIPE
  // back to its default. Only calls that are safe there.
  static void ForSaverProcess() noexcept;

 private:
  OwnedFd descriptor_;
  sigset_t previousMask_{};
  struct sigaction previousPipe_ {};
};

}  // namespace vintrel::linux_backend::idle
