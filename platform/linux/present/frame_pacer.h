#pragma once
// Keeps presentation at a steady rate: the display's refresh, or fewer
// frames where the display refreshes faster than the frames should come.
// Where presenting waits for vertical sync by itself the pacer only holds
// frames back that would come too soon (each then goes out at the refresh
// nearest its time); where presenting returns at once (a virtual display,
// window pixels, a driver without vsync) the pacer sleeps until each frame's
// time, so the frame loop never spins a core.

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

  // One frame per refresh. refreshHz of 0 or less means unknown: 60 Hz.
  explicit FramePacer(int refreshHz);
  // Tests give their own clock and sleep.
  FramePacer(int refreshHz, Hooks hooks);
  // At most mostPerSecond frames a second on a display refreshing at
  // refreshHz (0 or less: unknown, taken as mostPerSecond).
  FramePacer(int refreshHz, int mostPerSecond);
  FramePacer(int refreshHz, int mostPerSecond, Hooks hooks);

  // Call right before presenting; may sleep.
  void BeforePresent();
  // Call right after presenting; learns whether presenting waited for vsync.
  void AfterPresent();

  // Time between frames, and between the display's refreshes.
  [[nodiscard]] Duration Period() const noexcept { return period_; }
  [[nodiscard]] Duration RefreshPeriod() const noexcept { return refresh_; }
  [[nodiscard]] bool TrustsVsync() const noexcept {
    return !vsyncRefuted_ && blockingPresents_ >= kPresentsToTrustVsync;
  }

 private:
  static constexpr int kPresentsToTrustVsync = 3;

  // Frames come once every few refreshes, not at every one.
  [[nodiscard]] bool SkipsRefreshes() const noexcept { return refresh_ * 8 < period_ * 7; }

  Duration period_;
  Duration refresh_;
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
