/*
 * Routes the stop signals into a descriptor that a loop can poll, for as long as the object lives.
 * The constructor saves the signal mask and the SIGPIPE action, and the destructor puts both back.
 */
#include "platform/linux/idle/watcher_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::idle {

WatcherSignals::WatcherSignals() {
  sigset_t stopping;
  sigemptyset(&stopping);
  for (const int signal : std::array{SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&stopping, signal);
    }
  }
  ::sigprocmask(SIG_BLOCK, &stopping, &previousMask_);
  // The signals are blocked by now, so one that came just before this stays pending and can be
  // read here.
  descriptor_ = OwnedFd(::signalfd(-1, &stopping, SFD_CLOEXEC | SFD_NONBLOCK));
  if (descriptor_.Get() < 0) {
    // Kept because restoring the mask may change errno.
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    throw IdleWatchFailure(1, std::string("can't watch for signals: ") + std::strerror(error));
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe_);
}

WatcherSignals::~WatcherSignals() {
  ::sigaction(SIGPIPE, &previousPipe_, nullptr);
  ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool WatcherSignals::StopAsked() {
  bool asked = false;
  signalfd_siginfo received{};
  // Takes all pending signals; the descriptor doesn't block, so the read fails once none is left.
  while (::read(descriptor_.Get(), &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
    asked = true;
  }
  return asked;
}

// Blocked and ignored signals stay so across exec, hence the reset.
void WatcherSignals::ForSaverProcess() noexcept {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGPIPE, &standard, nullptr);
}

}  // namespace vintrel::linux_backend::idle
