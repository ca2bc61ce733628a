/*
 * Runs the saver as a child process and tells its caller how the run ended. The constructor forks
 * and execs, learns of a failed exec through a pipe, then opens a pidfd that a poll loop can wait
 * on. Reap collects the result without blocking; Stop ends the run and waits for it. Both set
 * reaped_, after which the pid is neither signalled nor waited for, since the system may give it
 * to another process.
 */
#include "platform/linux/idle/saver_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/linux/idle/idle_source.h"
#include "platform/linux/idle/watcher_signals.h"

namespace vintrel::linux_backend::idle {
namespace {

[[noreturn]] void FailFor(const std::string& what, int error) {
  throw IdleWatchFailure(1, "can't start the saver: " + what + ": " + std::strerror(error));
}

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) {
    return "the saver ended with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    const char* name = ::sigdescr_np(WTERMSIG(status));
    return "the saver was ended by signal " + std::to_string(WTERMSIG(status)) +
           (name != nullptr ? std::string(" (") + name + ")" : std::string());
  }
  return "the saver ended";
}

}  // namespace

SaverRun::SaverRun(const std::filesystem::path& program) {
  const std::string file = program.string();
  std::string saverSwitch = "/s";
  std::array<char*, 3> arguments{const_cast<char*>(file.c_str()), saverSwitch.data(), nullptr};
  // The exec's failure comes back through a pipe that the exec closes.
  int failure[2];
  if (::pipe2(failure, O_CLOEXEC) != 0) {
    FailFor("a pipe", errno);
  }
  const OwnedFd failureRead(failure[0]);
  OwnedFd failureWrite(failure[1]);
  const pid_t watcher = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    FailFor("a process", errno);
  }
  if (pid_ == 0) {
    // Only calls that are safe between fork and exec from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the watcher died before the prctl, no signal comes for that death, but the parent has
    // already changed by now.
    if (::getppid() != watcher) {
      ::_exit(0);  // the watcher is already gone
    }
    WatcherSignals::ForSaverProcess();
    ::execv(arguments[0], arguments.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failureWrite.Get(), &error, sizeof error);
    ::_exit(127);
  }
  // The parent's copy has to go first: while it is open, the read below would not see the pipe's
  // end after a good exec.
  failureWrite.Close();
  int error = 0;
  ssize_t read = 0;
  do {
    read = ::read(failureRead.Get(), &error, sizeof error);
  } while (read < 0 && errno == EINTR);
  // A whole int is the child's errno; 0 bytes mean that the exec succeeded and closed the pipe.
  if (read == static_cast<ssize_t>(sizeof error)) {
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
    FailFor(file, error);
  }
  ended_ = OwnedFd(::pidfd_open(pid_, 0));
  if (ended_.Get() < 0) {
    const int openError = errno;
    // The destructor doesn't run when the constructor throws, so the child is ended and reaped
    // here. Without a pidfd, Stop skips its wait.
    Stop(std::chrono::milliseconds{0});
    FailFor("watching its process", openError);
  }
}

SaverRun::~SaverRun() {
  if (!reaped_) {
    Stop(std::chrono::milliseconds{1500});
  }
}

std::optional<std::string> SaverRun::Reap() {
  int status = 0;
  // Nothing means still running or already reaped, as distinct from the empty string of a normal
  // end.
  if (reaped_ || ::waitpid(pid_, &status, WNOHANG) != pid_) {
    return std::nullopt;
  }
  reaped_ = true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return std::string();
  }
  return HowItEnded(status);
}

void SaverRun::Stop(std::chrono::milliseconds grace) {
  if (reaped_) {
    return;
  }
  ::kill(pid_, SIGTERM);
  // Its own handler ends it within a second whatever it waits for.
  if (ended_.Get() >= 0) {
    pollfd watched{ended_.Get(), POLLIN, 0};
    while (::poll(&watched, 1, static_cast<int>(grace.count())) < 0 && errno == EINTR) {
    }
  }
  if (::waitpid(pid_, nullptr, WNOHANG) != pid_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  reaped_ = true;
}

}  // namespace vintrel::linux_backend::idle
