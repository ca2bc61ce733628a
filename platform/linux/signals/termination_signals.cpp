#include "platform/linux/signals/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace vintrel::linux_backend {
namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// A signal handler reaches only what is global; one watch at a time. The
// pipe is made before the handlers go in and closed after they are out.
int gWake[2] = {-1, -1};  // NOLINT: pipe2's own shape, read end then write end
volatile std::sig_atomic_t gCaught = 0;
volatile std::sig_atomic_t gRequested = 0;
std::array<struct sigaction, kSignals.size()> gPrevious{};
std::array<bool, kSignals.size()> gInstalled{};

extern "C" void OnTermination(int signal) {
  const int savedErrno = errno;
  gCaught = signal;
  gRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationWatch::TerminationWatch() {
  if (gWake[0] >= 0 || ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  active_ = true;
  gCaught = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    gInstalled[i] = false;
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;  // whoever ignores it wants it ignored
    }
    struct sigaction watch {};
    watch.sa_handler = OnTermination;
    sigemptyset(&watch.sa_mask);
    gInstalled[i] = ::sigaction(kSignals[i], &watch, &gPrevious[i]) == 0;
  }
}

TerminationWatch::~TerminationWatch() {
  if (!active_) {
    return;
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (gInstalled[i]) {
      ::sigaction(kSignals[i], &gPrevious[i], nullptr);
      gInstalled[i] = false;
    }
  }
  for (int& end : gWake) {
    ::close(end);
    end = -1;
  }
  if (const int caught = gCaught; caught != 0) {
    gCaught = 0;
    ::raise(caught);
  }
}

int TerminationWatch::WakeDescriptor() const noexcept { return active_ ? gWake[0] : -1; }

bool TerminationRequested() noexcept { return gRequested != 0; }

}  // namespace vintrel::linux_backend
