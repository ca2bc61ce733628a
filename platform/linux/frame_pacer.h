#pragma once
// Keeps presentation at the display's refresh rate. Where presenting waits
// for vertical sync by itself the pacer stays out of the way; where it returns
// at once (a virtual display, a driver without vsync) the pacer sleeps until
// the next refresh, so the frame loop never spins a core.

#include <chrono>
#include <functional>

namespace vintrel::linux_backend {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;

  struct Hooks {
    std::function<Clock::time_point()> Now;
    std::function<void(Duration)> SleepFor;
  };

  // refreshHz of 0 or less means unknown: 60 Hz.
  explicit FramePacer(int refreshHz);
  // Tests give their own clock and sleep.
  FramePacer(int refreshHz, Hooks hooks);

  // Call right before presenting; may sleep.
  void BeforePresent();
  // Call right after presenting; learns whether presenting waited for vsync.
  void AfterPresent();

  [[nodiscard]] Duration Period() const noexcept { return period_; }
  [[nodiscard]] bool TrustsVsync() const noexcept {
    return !vsyncRefuted_ && blockingPresents_ >= kPresentsToTrustVsync;
  }

 private:
  static constexpr int kPresentsToTrustVsync = 3;

  Duration period_;
  Hooks hooks_;
  Clock::time_point deadline_{};
  Clock::time_point presentStarted_{};
  Clock::time_point lastPresentEnded_{};
  bool started_ = false;
  int blockingPresents_ = 0;
  // Once presenting has been seen to return early while trusted, the pacer
  // keeps pacing for good: a slow present is not a vsync wait.
  bool vsyncRefuted_ = false;
};

}  // namespace vintrel::linux_backend
