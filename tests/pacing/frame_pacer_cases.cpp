#include "tests/pacing/frame_pacer_cases.h"

#include <chrono>
#include <algorithm>
#include <string>

namespace vintrel::pacing {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;
using Schedule = FramePacer::Schedule;
std::vector<Schedule> Both() { return {Schedule::Ahead, Schedule::AfterPresent}; }

// The cast drops the fraction of a tick: on a clock that counts nanoseconds, 60 Hz gives
// 16,666,666 ns. A rate of 0 has no period, so callers pass a real one.
Clock::duration PeriodOf(double hz) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

// A frame loop on a simulated clock: each frame costs `work`, and
// presenting costs what the display does.
class SimulatedDisplay {
 public:
  enum class Display { ReturnsAtOnce, WaitsForVsync, SlowWithoutVsync };

  // `sleepsLateBy`: every sleep ends that much after it was asked to.
  explicit SimulatedDisplay(Clock::duration sleepsLateBy = {}) : late_(sleepsLateBy) {}

  // What a present costs where it returns without vsync but slowly.
  void SlowPresentsTake(Clock::duration cost) { slowPresent_ = cost; }

  FramePacer MakePacer(FramePacer::Rule rule) {
    // Both callbacks hold this display's address, so the display must outlive the pacer and stay
    // where it is. Reading the clock does not advance it: a wait that merely reread the time,
    // without sleeping, would not end.
    return FramePacer(rule, FramePacer::Timing{[this] { return now_; },
                                               [this](FramePacer::Duration d) {
                                                 slept_ += d + late_;
                                                 now_ += d + late_;
                                               }});
  }

  // Runs `frames` frames; the time each one's present ended. Under vsync the
  // display refreshes `vsyncHz` times a second from time 0.
  std::vector<Clock::time_point> Run(FramePacer& pacer, int frames, Display display, double vsyncHz = 60,
                                     Clock::duration work = 1ms) {
    std::vector<Clock::time_point> presents;
    for (int frame = 0; frame < frames; ++frame) {
      now_ += work;
      pacer.BeforePresent();
      switch (display) {
        case Display::ReturnsAtOnce:
          break;
        case Display::WaitsForVsync: {
          const auto refresh = PeriodOf(vsyncHz);
          now_ = Clock::time_point((now_.time_since_epoch() / refresh + 1) * refresh);
          break;
        }
        case Display::SlowWithoutVsync:
          now_ += slowPresent_;
          break;
      }
      pacer.AfterPresent();
      presents.push_back(now_);
    }
    return presents;
  }

  void Stall(Clock::duration time) { now_ += time; }
  [[nodiscard]] double SecondsAsleep() const { return std::chrono::duration<double>(slept_).count(); }

 private:
  Clock::time_point now_{};
  Clock::duration slept_{};
  Clock::duration late_;
  Clock::duration slowPresent_ = 6ms;
};

using Display = SimulatedDisplay::Display;

// From the `from`th present on.
double FramesPerSecond(const std::vector<Clock::time_point>& presents, std::size_t from = 0) {
  // Presents bound gaps, so 300 of them from index 0 hold 299 gaps. At least one present must
  // follow `from`, or the span is zero.
  const std::chrono::duration<double> span = presents.back() - presents[from];
  return static_cast<double>(presents.size() - 1 - from) / span.count();
}

void ExpectRate(Findings& findings, double rate, double expected, const std::string& what) {
  findings.Expect(rate > expected - 0.5 && rate < expected + 0.5,
                  what + ": " + std::to_string(rate) + " frames a second, not " + std::to_string(expected));
}

void ExpectGapsAtLeast(Findings& findings, const std::vector<Clock::time_point>& presents, std::size_t from,
                       Clock::duration least) {
  // The present at 0 has none before it in the list, so the earliest gap is the one that ends at
  // 1. The first short gap ends the check with a single finding.
  for (std::size_t i = std::max<std::size_t>(from, 1); i < presents.size(); ++i) {
    if (presents[i] - presents[i - 1] < least) {
      findings.Expect(false, "frame " + std::to_string(i) + " came too soon after the one before");
      return;
    }
  }
}

void ExpectGapsBelow(Findings& findings, const std::vector<Clock::time_point>& presents, std::size_t from,
                     Clock::duration most) {
  for (std::size_t i = std::max<std::size_t>(from, 1); i < presents.size(); ++i) {
    if (presents[i] - presents[i - 1] >= most) {
      findings.Expect(false, "frame " + std::to_string(i) + " missed its refresh");
      return;
    }
  }
}

void WithoutVsyncPacesToTheRefreshRate(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  const auto presents = display.Run(pacer, 300, Display::ReturnsAtOnce);
  ExpectRate(findings, FramesPerSecond(presents), 60, "at 60 Hz");
  findings.Expect(!pacer.TrustsVsync(), "a present that returns at once is taken for vsync");
  // Nearly all of each period is spent asleep, not spinning.
  findings.Expect(display.SecondsAsleep() > 0.9 * 300 / 60.0, "the pacer spins instead of sleeping");
}

void UnknownRefreshRateMeansSixtyHertz(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.schedule = schedule});
  ExpectRate(findings, FramesPerSecond(display.Run(pacer, 120, Display::ReturnsAtOnce)), 60, "unknown refresh");
}

void FollowsTheDisplaysOwnRate(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 75, .schedule = schedule});
  ExpectRate(findings, FramesPerSecond(display.Run(pacer, 300, Display::ReturnsAtOnce)), 75, "at 75 Hz");
}

void VsyncKeepsEveryRefreshWithoutExtraSleep(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  const auto presents = display.Run(pacer, 300, Display::WaitsForVsync);
  if (schedule == Schedule::Ahead) findings.Expect(pacer.TrustsVsync(), "vsync is not learned");
  ExpectRate(findings, FramesPerSecond(presents), 60, "under vsync at 60 Hz");
  // No frame may miss its refresh because the pacer slept into it.
  ExpectGapsBelow(findings, presents, 10, 20ms);
}

void ASlowPresentIsNotMistakenForVsync(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  const double rate = FramesPerSecond(display.Run(pacer, 300, Display::SlowWithoutVsync));
  findings.Expect(!pacer.TrustsVsync(), "a slow present is taken for vsync");
  findings.Expect(rate > 58.0 && rate < 61.0, "with slow presents: " + std::to_string(rate) + " frames a second");
}

void ALongStallIsNotFollowedByABurst(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  display.Run(pacer, 30, Display::ReturnsAtOnce);
  display.Stall(500ms);  // a message box was open
  ExpectGapsAtLeast(findings, display.Run(pacer, 10, Display::ReturnsAtOnce), 1, 16ms);
}

void ASleepThatEndsLateKeepsThePace(Schedule schedule, Findings& findings) {
  SimulatedDisplay display(1ms);
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  ExpectRate(findings, FramesPerSecond(display.Run(pacer, 300, Display::ReturnsAtOnce), 10), 60,
             "with sleeps 1 ms late");
}

// Where the schedules part: ahead of time, frames follow the display's own
// refreshes; after each present, never faster than the rate it reports.
void ADisplayALittleFasterThanItReports(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 60, .schedule = schedule});
  const auto presents = display.Run(pacer, 600, Display::WaitsForVsync, 61);
  ExpectRate(findings, FramesPerSecond(presents, 10), schedule == Schedule::Ahead ? 61 : 60,
             "on a 61 Hz display reported as 60 Hz");
}

void WithoutABoundEveryRefreshGetsAFrame(Schedule schedule, Findings& findings) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer({.refreshHz = 144, .schedule = schedule});
  const auto presents = display.Run(pacer, 600, Display::WaitsForVsync, 144);
  ExpectRate(findings, FramesPerSecond(presents, 10), 144, "under vsync at 144 Hz");
}

// A display refreshing faster than the snowfall's 60 frames a second, with
// presents that wait for its next refresh or return at once: frames come 60
// a second, each at a refresh.
void FastDisplay(Findings& findings, int refreshHz, bool waitsForVsync) {
  SimulatedDisplay display;
  FramePacer pacer = display.MakePacer(
      {.refreshHz = refreshHz, .mostPerSecond = kMostFramesPerSecond, .schedule = Schedule::Ahead});
  const auto refresh = PeriodOf(refreshHz);
  const auto presents =
      display.Run(pacer, 600, waitsForVsync ? Display::WaitsForVsync : Display::ReturnsAtOnce, refreshHz);
  const std::string where = "at " + std::to_string(refreshHz) + " Hz" + (waitsForVsync ? " with vsync" : "");
  findings.Equal(pacer.TrustsVsync(), waitsForVsync, where + ": vsync trusted");
  ExpectRate(findings, FramesPerSecond(presents, 100), 60.0, where);
  // Never two frames within the snowfall's one; under vsync never more than
  // one refresh late.
  ExpectGapsAtLeast(findings, presents, 101, 16'600us - refresh);
  if (waitsForVsync) ExpectGapsBelow(findings, presents, 101, 16'700us + refresh);
}

void ABoundHoldsFastDisplaysToIt(Schedule, Findings& findings) {
  FastDisplay(findings, 120, true);
  FastDisplay(findings, 144, true);
  // 60 is four fifths of 75, so one refresh in five goes without a frame and gaps of 13.3 and 26.7
  // ms mix.
  FastDisplay(findings, 75, true);
  FastDisplay(findings, 144, false);
  FastDisplay(findings, 240, false);
}

// Under the snowfall's bound, frames never come faster than it allows
// whatever presenting costs: a present slow enough to pass for a vsync wait
// (over a quarter of a refresh) must not make the pacer stop keeping time,
// nor a display that refreshes a little faster than the bound.
void TheBoundHoldsWhateverPresentingCosts(Schedule schedule, Findings& findings) {
  const struct {
    const char* What;
    Display Presents;
    Clock::duration Cost;  // of a slow present
    double VsyncHz;        // of a present that waits for vsync
    int ReportedHz;
    double Rate;           // frames a second expected
  } cases[] = {
      {"5 ms presents", Display::SlowWithoutVsync, 5ms, 0, 60, 60},
      {"13 ms presents", Display::SlowWithoutVsync, 13ms, 0, 60, 60},
      {"13 ms presents, refresh unknown", Display::SlowWithoutVsync, 13ms, 0, 0, 60},
      {"16 ms presents", Display::SlowWithoutVsync, 16ms, 0, 60, 1000.0 / 17},
      {"24 ms presents", Display::SlowWithoutVsync, 24ms, 0, 60, 40},
      {"vsync at 60 Hz", Display::WaitsForVsync, {}, 60, 60, 60},
      {"vsync at 61 Hz, reported as 60 Hz", Display::WaitsForVsync, {}, 61, 60, 60},
      {"vsync at 61 Hz, refresh unknown", Display::WaitsForVsync, {}, 61, 0, 60},
  };
  for (const auto& c : cases) {
    SimulatedDisplay display;
    display.SlowPresentsTake(c.Cost);
    FramePacer pacer = display.MakePacer(
        {.refreshHz = c.ReportedHz, .mostPerSecond = kMostFramesPerSecond, .schedule = schedule});
    const auto presents = display.Run(pacer, 900, c.Presents, c.VsyncHz);
    ExpectRate(findings, FramesPerSecond(presents, 100), c.Rate, c.What);
    // Under vsync at the bound's own rate, no refresh is missed for it.
    if (c.Presents == Display::WaitsForVsync && c.VsyncHz == 60) ExpectGapsBelow(findings, presents, 10, 20ms);
  }
}

}  // namespace

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"WithoutVsyncPacesToTheRefreshRate", Both(), WithoutVsyncPacesToTheRefreshRate},
      {"UnknownRefreshRateMeansSixtyHertz", Both(), UnknownRefreshRateMeansSixtyHertz},
      {"FollowsTheDisplaysOwnRate", Both(), FollowsTheDisplaysOwnRate},
      {"VsyncKeepsEveryRefreshWithoutExtraSleep", Both(), VsyncKeepsEveryRefreshWithoutExtraSleep},
      {"ASlowPresentIsNotMistakenForVsync", Both(), ASlowPresentIsNotMistakenForVsync},
      {"ALongStallIsNotFollowedByABurst", Both(), ALongStallIsNotFollowedByABurst},
      {"ASleepThatEndsLateKeepsThePace", Both(), ASleepThatEndsLateKeepsThePace},
      {"ADisplayALittleFasterThanItReports", Both(), ADisplayALittleFasterThanItReports},
      {"WithoutABoundEveryRefreshGetsAFrame", Both(), WithoutABoundEveryRefreshGetsAFrame},
      // The Linux backend holds frames to 60 a second; the Windows backend
      // presents one a refresh.
      {"ABoundHoldsFastDisplaysToIt", {Schedule::Ahead}, ABoundHoldsFastDisplaysToIt},
      {"TheBoundHoldsWhateverPresentingCosts", Both(), TheBoundHoldsWhateverPresentingCosts},
  };
  return cases;
}

const char* NameOf(Schedule schedule) { return schedule == Schedule::Ahead ? "Ahead" : "AfterPresent"; }

}  // namespace vintrel::pacing
