/*
 * Wraps one timerfd, on the monotonic clock so that setting the system time doesn't shift a
 * running count. It is non-blocking, so RanOut can be called with nothing to read.
 */
#include "platform/linux/idle/idle_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::idle {

IdleTimer::IdleTimer() : timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
  if (timer_.Get() < 0) {
    throw IdleWatchFailure(1, std::string("can't make a timer: ") + std::strerror(errno));
  }
}

void IdleTimer::Start(std::chrono::seconds after) {
  itimerspec once{};
  once.it_value.tv_sec = after.count();
  ::timerfd_settime(timer_.Get(), 0, &once, nullptr);
}

void IdleTimer::Stop() {
  // An all-zero value disarms the timer. For the same reason, Start needs a time above zero.
  const itimerspec never{};
  ::timerfd_settime(timer_.Get(), 0, &never, nullptr);
  RanOut();  // forgets an expiry not yet read
}

bool IdleTimer::RanOut() {
  std::uint64_t expiries = 0;
  return ::read(timer_.Get(), &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries) &&
         expiries > 0;
}

}  // namespace vintrel::linux_backend::idle
