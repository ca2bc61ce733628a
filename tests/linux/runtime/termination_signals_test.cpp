// SIGTERM and SIGINT while a loop of the program's own waits: the loop is
// woken, and once the wait is over the signal reaches whoever had it before.
#include "platform/linux/signals/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace vintrel::linux_backend {
namespace {

volatile std::sig_atomic_t gHandled = 0;
extern "C" void CountSignal(int) { gHandled = gHandled + 1; }

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

// Runs `body` in a child process, whose signal dispositions are its own;
// the child's exit status, or 128 + the signal that ended it.
template <typename Body>
int InAChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TerminationWatch, ASignalWakesTheWaitAndReachesTheEarlierHandlerOnlyAfterIt) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(InAChild([signal] {
                struct sigaction earlier {};
                earlier.sa_handler = CountSignal;
                sigemptyset(&earlier.sa_mask);
                ::sigaction(signal, &earlier, nullptr);
                {
                  const TerminationWatch watch;
                  if (Readable(watch.WakeDescriptor()) || TerminationRequested()) return 1;
                  ::raise(signal);
                  if (!Readable(watch.WakeDescriptor())) return 2;  // the wait is woken
                  if (gHandled != 0) return 3;                       // not yet the earlier handler's
                  if (!TerminationRequested()) return 4;
                }
                if (gHandled != 1) return 5;  // now it is, once
                struct sigaction now {};
                ::sigaction(signal, nullptr, &now);
                return now.sa_handler == CountSignal ? 0 : 6;
              }),
              0);
  }
}

TEST(TerminationWatch, WithNoEarlierHandlerTheProcessEndsByTheSignalOnceTheWaitIsOver) {
  EXPECT_EQ(InAChild([] {
              ::signal(SIGTERM, SIG_DFL);
              {
                const TerminationWatch watch;
                ::raise(SIGTERM);
                if (!Readable(watch.WakeDescriptor())) return 2;
              }
              return 0;  // not reached: the signal ends the process
            }),
            128 + SIGTERM);
}

TEST(TerminationWatch, AnIgnoredSignalStaysIgnored) {
  EXPECT_EQ(InAChild([] {
              ::signal(SIGINT, SIG_IGN);
              {
                const TerminationWatch watch;
                ::raise(SIGINT);
                if (Readable(watch.WakeDescriptor()) || TerminationRequested()) return 1;
              }
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace vintrel::linux_backend
