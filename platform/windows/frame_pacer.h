#pragma once
// Presentation at the display's pace where nothing else paces it.
//
// With vertical sync, Present returns once a refresh period has passed, and
// the pacer never waits. Without it (Wine on a display with no GPU, for
// one) Present returns at once, and the snowfall, which moves a fixed step
// a frame, would fall as many times too fast as frames come too often. So
// when a frame is presented sooner than one period after the previous one,
// the rest of the period is waited out, asleep on a waitable timer.
//
// The period runs from the end of one Present to the end of the next and is
// never scheduled ahead: a display a little faster than the rate it reports
// keeps its own pace.

#include <cstdint>
#include <memory>
#include <optional>

namespace vintrel::windows_backend {

class FramePacer {
 public:
  // The display mode's refresh rate; 0 (the mode reports none) means 60 Hz.
  explicit FramePacer(std::uint32_t refreshRateHz);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // After each Present, failed or not: waits out what is left of the period
  // since the previous one ended.
  void FramePresented();

 private:
  struct Timer;
  void WaitTicks(std::int64_t ticks);

  std::int64_t ticksPerSecond_;
  std::int64_t periodTicks_;
  std::optional<std::int64_t> previousEnd_;
  // How much sooner than wanted to set the timer.
  std::int64_t lateness_ = 0;
  std::unique_ptr<Timer> timer_;
};

}  // namespace vintrel::windows_backend
