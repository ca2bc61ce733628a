#pragma once
// Presentation at a steady rate, written once for every backend: a frame
// is presented no sooner than one period after the one before, the wait is
// spent asleep, and where presenting itself waits for the display's
// vertical sync nothing more is waited. The period is one refresh of the
// display, or longer where the display refreshes faster than frames should
// come (`mostPerSecond`). A backend gives its clock and its sleep.
//
// The backends differ in one thing, the schedule, which is a parameter:
// - Schedule::Ahead (Linux): each frame has a time, one period after the
//   previous frame's; the pacer sleeps before presenting until it is due,
//   so a late wake-up is made up on the next frame, and after a long stall
//   it starts afresh rather than rushing frames. It learns whether
//   presenting waits for vsync (three presents that block in a row; one
//   that returns early while trusted refutes it for good) and then only
//   holds back frames that would come too soon. Under a bound
//   (`mostPerSecond`) it keeps each frame's time even while it trusts
//   vsync: a present that is merely slow looks like a vsync wait, and
//   without the times frames would come as fast as presents end.
// - Schedule::AfterPresent (Windows): after each present, the rest of the
//   period since the previous present ended is waited out. Nothing is
//   scheduled ahead, so frames never come faster than the rate the display
//   reports, even where it refreshes a little faster (then a refresh goes
//   without a frame now and then); a sleep that ends late is asked to end
//   that much sooner the next time.

#include <chrono>
#include <functional>

namespace vintrel {

// The snowfall's bound: a flake moves a fixed distance each frame, so more
// frames a second would make the snow fall faster. A presenter passes it as
// FramePacer::Rule{.refreshHz = ..., .mostPerSecond = kMostFramesPerSecond}.
inline constexpr int kMostFramesPerSecond = 60;

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;

  enum class Schedule { Ahead, AfterPresent };

  struct Rule {
    // The display's refresh; 0 or less: unknown, taken as `mostPerSecond`,
    // or 60 where there is no such bound.
    int refreshHz = 0;
    // At most this many frames a second; 0: one a refresh.
    int mostPerSecond = 0;
    Schedule schedule = Schedule::Ahead;
  };

  // The platform's time: a steady clock and a sleep.
  struct Timing {
    std::function<Clock::time_point()> Now;
    std::function<void(Duration)> SleepFor;
  };
  // std::chrono's steady clock and std::this_thread's sleep.
  static Timing StandardTiming();

  FramePacer(Rule rule, Timing timing);

  // Right before presenting, and right after, failed or not; either may sleep.
  void BeforePresent();
  void AfterPresent();

  // Schedule::Ahead: whether presenting is taken to wait for vsync.
  [[nodiscard]] bool TrustsVsync() const noexcept {
    return !vsyncRefuted_ && blockingPresents_ >= kPresentsToTrustVsync;
  }

 private:
  static constexpr int kPresentsToTrustVsync = 3;

  void SleepAheadOfPresent();
  void LearnVsync();
  void WaitOutThePeriod();

  // Frames come once every few refreshes, not at every one.
  [[nodiscard]] bool SkipsRefreshes() const noexcept { return refresh_ * 8 < period_ * 7; }

  Schedule schedule_;
  bool bounded_;
  Duration period_;
  Duration refresh_;
  Timing timing_;
  bool started_ = false;
  // Schedule::Ahead: the next frame's time, and what presenting was seen to do.
  Clock::time_point deadline_{};
  Clock::time_point presentStarted_{};
  Clock::time_point lastPresentEnded_{};
  int blockingPresents_ = 0;
  // Once presenting has been seen to return early while trusted, the pacer
  // keeps pacing for good: a slow present is not a vsync wait.
  bool vsyncRefuted_ = false;
  // Schedule::AfterPresent: how much sooner than wanted to ask the sleep
  // to end.
  Duration lateness_{};
};

}  // namespace vintrel
