#include "platform/frame_pacer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace vintrel {
namespace {

constexpr int kRateWithoutReport = 60;

FramePacer::Duration PeriodOf(int hz) {
  return std::chrono::duration_cast<FramePacer::Duration>(std::chrono::duration<double>(1.0 / static_cast<double>(hz)));
}

int RefreshOf(const FramePacer::Rule& rule) {
  if (rule.refreshHz > 0) return rule.refreshHz;
  return rule.mostPerSecond > 0 ? rule.mostPerSecond : kRateWithoutReport;
}

int FrameRateOf(const FramePacer::Rule& rule) {
  const int refresh = RefreshOf(rule);
  return rule.mostPerSecond > 0 ? std::min(refresh, rule.mostPerSecond) : refresh;
}

}  // namespace

FramePacer::Timing FramePacer::StandardTiming() {
  return Timing{[] { return Clock::now(); }, [](Duration duration) { std::this_thread::sleep_for(duration); }};
}

FramePacer::FramePacer(Rule rule, Timing timing)
    : schedule_(rule.schedule),
      bounded_(rule.mostPerSecond > 0),
      period_(PeriodOf(FrameRateOf(rule))),
      refresh_(PeriodOf(RefreshOf(rule))),
      timing_(std::move(timing)) {}

void FramePacer::BeforePresent() {
  if (schedule_ == Schedule::Ahead) {
    SleepAheadOfPresent();
  }
}

void FramePacer::AfterPresent() {
  if (schedule_ == Schedule::Ahead) {
    LearnVsync();
  } else {
    WaitOutThePeriod();
  }
}

void FramePacer::SleepAheadOfPresent() {
  const Clock::time_point now = timing_.Now();
  // Under vsync a present ends at the refresh after it starts: starting half
  // a refresh early shows the frame at the refresh nearest its time.
  const bool vsync = TrustsVsync();
  const Duration lead = vsync ? refresh_ / 2 : Duration::zero();
  if (!started_) {
    started_ = true;
    deadline_ = now + period_;
  } else if (!vsync || SkipsRefreshes() || bounded_) {
    if (now < deadline_ - lead) {
      timing_.SleepFor(deadline_ - lead - now);
      deadline_ += period_;
    } else if (now - deadline_ > period_) {
      // Far behind (a slow frame, a message box): start afresh rather than
      // rushing frames to catch up.
      deadline_ = now + period_;
    } else {
      deadline_ += period_;
    }
  }
  presentStarted_ = timing_.Now();
}

void FramePacer::LearnVsync() {
  const Clock::time_point now = timing_.Now();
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
  if (wasTrusted && !SkipsRefreshes() && !bounded_) {
    deadline_ = now + period_;  // paces from here at once should vsync stop
  }
}

void FramePacer::WaitOutThePeriod() {
  const Clock::time_point end = timing_.Now();
  const Clock::time_point wanted = started_ ? lastPresentEnded_ + period_ : end;
  started_ = true;
  // A sleep ends a little late; asking for that much less keeps the pace.
  if (wanted - lateness_ > end) {
    timing_.SleepFor(wanted - lateness_ - end);
    const Clock::time_point woke = timing_.Now();
    lateness_ = std::clamp<Duration>(lateness_ + (woke - wanted), Duration::zero(), period_ / 4);
    lastPresentEnded_ = woke;
  } else {
    lastPresentEnded_ = end;
  }
}

}  // namespace vintrel
