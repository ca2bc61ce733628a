// SIGTERM, SIGINT and SIGHUP: the wait is woken at once for the normal
// tear-down, and a process that does not finish it within the grace ends
// with the status it was to give.
#include "platform/linux/signals/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace vintrel::linux_backend {
namespace {

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

struct Ending {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::chrono::milliseconds after{};
};

// Runs `body` in a child process, whose signal dispositions are its own.
template <typename Body>
Ending InAChild(Body body) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)};
}

TEST(TerminationSignals, ASignalWakesTheWaitAndATearDownThatHangsEndsAfterTheGraceWithItsStatus) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const Ending ending = InAChild([signal] {
      const TerminationSignals signals;
      if (Readable(TerminationWakeDescriptor()) || TerminationRequested()) return 10;
      SetStatusIfCutShort(2);
      ::raise(signal);
      if (!Readable(TerminationWakeDescriptor()) || !TerminationRequested()) return 11;
      // A second signal does not put the end off.
      ::raise(SIGTERM);
      while (true) ::pause();  // blocked for good, as in a display that never answers
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_LT(ending.after, std::chrono::seconds(5));
  }
}

TEST(TerminationSignals, ATearDownThatFinishesInTimeEndsAsItChooses) {
  const Ending ending = InAChild([] {
    {
      const TerminationSignals signals;
      SetStatusIfCutShort(2);
      ::raise(SIGTERM);
      if (!TerminationRequested()) return 10;
    }
    ::sleep(kTerminationGraceSeconds + 1);  // past the grace: it no longer holds
    return 0;
  });
  EXPECT_EQ(ending.status, 0);
}

TEST(TerminationSignals, AnIgnoredSignalStaysIgnored) {
  const Ending ending = InAChild([] {
    ::signal(SIGHUP, SIG_IGN);
    const TerminationSignals signals;
    ::raise(SIGHUP);
    return Readable(TerminationWakeDescriptor()) || TerminationRequested() ? 10 : 0;
  });
  EXPECT_EQ(ending.status, 0);
}

}  // namespace
}  // namespace vintrel::linux_backend
