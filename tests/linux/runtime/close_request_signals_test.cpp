// SIGTERM and SIGINT as a request to close the saver's windows, on a display
// path without SDL: each signal is one request, an ignored signal stays
// ignored, and the handlers there before come back.
#include "platform/linux/signals/close_request_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vintrel::linux_backend {
namespace {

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

TEST(CloseRequestSignals, EachSignalIsOneRequestAndTheDefaultComesBackAfter) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(InAChild([signal] {
                {
                  CloseRequestSignals requests;
                  if (requests.TakeRequest()) return 10;  // none yet
                  ::raise(signal);
                  if (!requests.TakeRequest()) return 11;
                  if (requests.TakeRequest()) return 12;  // taken once
                }
                ::raise(signal);  // the default again: the child ends by it
                return 0;
              }),
              128 + signal);
  }
}

TEST(CloseRequestSignals, ASignalIgnoredBeforeStaysIgnored) {
  EXPECT_EQ(InAChild([] {
              ::signal(SIGINT, SIG_IGN);  // as a shell leaves it for a job in the background
              CloseRequestSignals requests;
              ::raise(SIGINT);
              return requests.TakeRequest() ? 1 : 0;
            }),
            0);
}

TEST(CloseRequestSignals, OnlyTheFirstOfTwoAtOnceInstalls) {
  EXPECT_EQ(InAChild([] {
              CloseRequestSignals first;
              {
                CloseRequestSignals second;
              }
              // The second's going put nothing back: the first still has the signal.
              ::raise(SIGTERM);
              return first.TakeRequest() ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace vintrel::linux_backend
