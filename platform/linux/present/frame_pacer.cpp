#include "platform/linux/present/frame_pacer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace vintrel::linux_backend {
namespace {

constexpr int kFallbackRefreshHz = 60;

FramePacer::Hooks RealTime() {
  return FramePacer::Hooks{[] { return FramePacer::Clock::now(); },
                           [](FramePacer::Duration duration) { std::this_thread::sleep_for(duration); }};
}

FramePacer::Duration PeriodOf(int hz) {
  return std::chrono::duration_cast<FramePacer::Duration>(std::chrono::duration<double>(1.0 / static_cast<double>(hz)));
}

}  // namespace

FramePacer::FramePacer(int refreshHz) : FramePacer(refreshHz, RealTime()) {}

FramePacer::FramePacer(int refreshHz, Hooks hooks)
    : FramePacer(refreshHz, refreshHz > 0 ? refreshHz : kFallbackRefreshHz, std::move(hooks)) {}

FramePacer::FramePacer(int refreshHz, int mostPerSecond) : FramePacer(refreshHz, mostPerSecond, RealTime()) {}

FramePacer::FramePacer(int refreshHz, int mostPerSecond, Hooks hooks)
    : period_(PeriodOf(std::min(refreshHz > 0 ? refreshHz : mostPerSecond, mostPerSecond))),
      refresh_(PeriodOf(refreshHz > 0 ? refreshHz : mostPerSecond)),
      hooks_(std::move(hooks)) {}

void FramePacer::BeforePresent() {
  const Clock::time_point now = hooks_.Now();
  // Under vsync a present ends at the refresh after it starts: starting half
  // a refresh early shows the frame at the refresh nearest its time.
  const bool vsync = TrustsVsync();
  const Duration lead = vsync ? refresh_ / 2 : Duration::zero();
  if (!started_) {
    started_ = true;
    deadline_ = now + period_;
  } else if (!vsync || SkipsRefreshes()) {
    if (now < deadline_ - lead) {
      hooks_.SleepFor(deadline_ - lead - now);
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
  const bool blocked = now - presentStarted_ >= refresh_ / 4;
  const bool wasTrusted = TrustsVsync();
  if (wasTrusted) {
    // Under vsync, presents come at least one refresh apart; much sooner
    // means they only took long and never waited. Where frames skip
    // refreshes the pacer sleeps to just before a refresh, so a short wait
    // is no sign against vsync.
    const bool tooSoon = now - lastPresentEnded_ < refresh_ * 3 / 4;
    if ((!blocked && !SkipsRefreshes()) || tooSoon) {
      vsyncRefuted_ = true;
    }
  } else if (blocked) {
    ++blockingPresents_;
  } else {
    blockingPresents_ = 0;
  }
  lastPresentEnded_ = now;
  if (wasTrusted && !SkipsRefreshes()) {
    deadline_ = now + period_;  // paces from here at once should vsync stop
  }
}

}  // namespace vintrel::linux_backend
