#include "platform/linux/frame_pacer.h"

#include <thread>
#include <utility>

namespace vintrel::linux_backend {
namespace {

constexpr int kFallbackRefreshHz = 60;

FramePacer::Hooks RealTime() {
  return FramePacer::Hooks{[] { return FramePacer::Clock::now(); },
                           [](FramePacer::Duration duration) { std::this_thread::sleep_for(duration); }};
}

}  // namespace

FramePacer::FramePacer(int refreshHz) : FramePacer(refreshHz, RealTime()) {}

FramePacer::FramePacer(int refreshHz, Hooks hooks)
    : period_(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(
          1.0 / static_cast<double>(refreshHz > 0 ? refreshHz : kFallbackRefreshHz)))),
      hooks_(std::move(hooks)) {}

void FramePacer::BeforePresent() {
  const Clock::time_point now = hooks_.Now();
  if (!started_) {
    started_ = true;
    deadline_ = now + period_;
  } else if (!TrustsVsync()) {
    if (now < deadline_) {
      hooks_.SleepFor(deadline_ - now);
      deadline_ += period_;
    } else if (now - deadline_ > period_) {
      // Far behind (a slow frame, a message box): start afresh rather than
      // rushing frames to catch up.
      deadline_ = now + period_;
    } else {
      deadline_ += period_;
    }
  }
  presentStarted_ = hooks_.Now();
}

void FramePacer::AfterPresent() {
  const Clock::time_point now = hooks_.Now();
  const bool blocked = now - presentStarted_ >= period_ / 4;
  const bool wasTrusted = TrustsVsync();
  if (wasTrusted) {
    // Under vsync, presents come one refresh apart; much sooner means they
    // only took long and never waited.
    const bool tooSoon = now - lastPresentEnded_ < period_ * 3 / 4;
    if (!blocked || tooSoon) {
      vsyncRefuted_ = true;
    }
  } else if (blocked) {
    ++blockingPresents_;
  } else {
    blockingPresents_ = 0;
  }
  lastPresentEnded_ = now;
  if (wasTrusted) {
    deadline_ = now + period_;  // paces from here at once should vsync stop
  }
}

}  // namespace vintrel::linux_backend
