#include "platform/linux/signals/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace vintrel::linux_backend {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler reaches only what is global; one instance at a time.
int gWake[2] = {-1, -1};  // NOLINT: pipe2's own shape, read end then write end
volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gStatusIfCutShort = 0;
std::array<struct sigaction, kSignals.size()> gPrevious{};
std::array<bool, kSignals.size()> gInstalled{};
struct sigaction gPreviousAlarm {};

extern "C" void OnGraceOver(int) { ::_exit(gStatusIfCutShort); }

extern "C" void OnTermination(int) {
  if (gRequested != 0) {
    return;  // the grace already runs
  }
  const int savedErrno = errno;
  gRequested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
  ::alarm(kTerminationGraceSeconds);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (gWake[0] >= 0 || ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  active_ = true;
  gRequested = 0;
  struct sigaction graceOver {};
  graceOver.sa_handler = OnGraceOver;
  sigemptyset(&graceOver.sa_mask);
  ::sigaction(SIGALRM, &graceOver, &gPreviousAlarm);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    gInstalled[i] = false;
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;  // whoever ignores it wants it ignored
    }
    struct sigaction watch {};
    watch.sa_handler = OnTermination;
    sigemptyset(&watch.sa_mask);
    watch.sa_flags = SA_RESTART;
    gInstalled[i] = ::sigaction(kSignals[i], &watch, &gPrevious[i]) == 0;
  }
}

TerminationSignals::~TerminationSignals() {
  if (!active_) {
    return;
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (gInstalled[i]) {
      ::sigaction(kSignals[i], &gPrevious[i], nullptr);
      gInstalled[i] = false;
    }
  }
  // The tear-down is over: the process ends as it means to.
  ::alarm(0);
  ::sigaction(SIGALRM, &gPreviousAlarm, nullptr);
  for (int& end : gWake) {
    ::close(end);
    end = -1;
  }
}

bool TerminationRequested() noexcept { return gRequested != 0; }

int TerminationWakeDescriptor() noexcept { return gWake[0]; }

void SetStatusIfCutShort(int status) noexcept { gStatusIfCutShort = status; }

}  // namespace vintrel::linux_backend
