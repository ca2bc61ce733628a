#include "platform/linux/present/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A frame loop on a simulated clock: each frame costs `work`, and
// presenting costs what the display model says.
class SimulatedDisplay : public testing::Test {
 protected:
  enum class Display { ReturnsAtOnce, WaitsForVsync, SlowWithoutVsync };

  FramePacer MakePacer(int refreshHz) {
    return FramePacer(refreshHz, FramePacer::Hooks{[this] { return now_; },
                                                   [this](FramePacer::Duration d) {
                                                     sleptTotal_ += d;
                                                     now_ += d;
                                                   }});
  }

  // Runs `frames` frames; returns the time each present ended.
  std::vector<Clock::time_point> Run(FramePacer& pacer, int frames, Display display,
                                     Clock::duration work = 1ms) {
    std::vector<Clock::time_point> presents;
    for (int frame = 0; frame < frames; ++frame) {
      now_ += work;
      pacer.BeforePresent();
      switch (display) {
        case Display::ReturnsAtOnce:
          break;
        case Display::WaitsForVsync: {
          // The next refresh of a 60 Hz display whose refreshes began at 0.
          const auto sinceStart = now_.time_since_epoch();
          const auto refresh = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
          now_ = Clock::time_point((sinceStart / refresh + 1) * refresh);
          break;
        }
        case Display::SlowWithoutVsync:
          now_ += 6ms;
          break;
      }
      pacer.AfterPresent();
      presents.push_back(now_);
    }
    return presents;
  }

  static double FramesPerSecond(const std::vector<Clock::time_point>& presents) {
    const std::chrono::duration<double> span = presents.back() - presents.front();
    return static_cast<double>(presents.size() - 1) / span.count();
  }

  Clock::time_point now_{};
  Clock::duration sleptTotal_{};
};

TEST_F(SimulatedDisplay, WithoutVsyncPacesToTheRefreshRate) {
  FramePacer pacer = MakePacer(60);
  const auto presents = Run(pacer, 300, Display::ReturnsAtOnce);
  EXPECT_NEAR(FramesPerSecond(presents), 60.0, 0.5);
  EXPECT_FALSE(pacer.TrustsVsync());
  // Nearly all of each period is spent asleep, not spinning.
  EXPECT_GT(std::chrono::duration<double>(sleptTotal_).count(), 0.9 * 300 / 60.0);
}

TEST_F(SimulatedDisplay, UnknownRefreshRateMeansSixtyHertz) {
  FramePacer pacer = MakePacer(0);
  EXPECT_NEAR(FramesPerSecond(Run(pacer, 120, Display::ReturnsAtOnce)), 60.0, 0.5);
}

TEST_F(SimulatedDisplay, FollowsTheDisplaysOwnRate) {
  FramePacer pacer = MakePacer(75);
  EXPECT_NEAR(FramesPerSecond(Run(pacer, 300, Display::ReturnsAtOnce)), 75.0, 0.5);
}

TEST_F(SimulatedDisplay, VsyncKeepsEveryRefreshWithoutExtraSleep) {
  FramePacer pacer = MakePacer(60);
  const auto presents = Run(pacer, 300, Display::WaitsForVsync);
  EXPECT_TRUE(pacer.TrustsVsync());
  // No frame may miss its refresh because the pacer slept into it.
  EXPECT_NEAR(FramesPerSecond(presents), 60.0, 0.5);
  for (std::size_t i = 10; i < presents.size(); ++i) {
    EXPECT_LT(presents[i] - presents[i - 1], 20ms) << "frame " << i;
  }
}

TEST_F(SimulatedDisplay, ASlowPresentIsNotMistakenForVsync) {
  FramePacer pacer = MakePacer(60);
  const auto presents = Run(pacer, 300, Display::SlowWithoutVsync);
  EXPECT_FALSE(pacer.TrustsVsync());
  EXPECT_LT(FramesPerSecond(presents), 61.0);
  EXPECT_GT(FramesPerSecond(presents), 58.0);
}

TEST_F(SimulatedDisplay, ALongStallIsNotFollowedByABurst) {
  FramePacer pacer = MakePacer(60);
  Run(pacer, 30, Display::ReturnsAtOnce);
  now_ += 500ms;  // a message box was open
  const auto presents = Run(pacer, 10, Display::ReturnsAtOnce);
  for (std::size_t i = 1; i < presents.size(); ++i) {
    EXPECT_GE(presents[i] - presents[i - 1], 16ms) << "frame " << i;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;

// A display refreshing faster than the snowfall's 60 frames a second, with
// presents that wait for its next refresh or return at once.
struct FastDisplayCase {
  int refreshHz;
  bool waitsForVsync;
};

class FastDisplay : public testing::TestWithParam<FastDisplayCase> {};

TEST_P(FastDisplay, FramesComeSixtyASecondEachAtARefresh) {
  const FastDisplayCase c = GetParam();
  FramePacer::Clock::time_point now{};
  FramePacer pacer(c.refreshHz, 60,
                   FramePacer::Hooks{[&] { return now; }, [&](FramePacer::Duration d) { now += d; }});
  const auto refresh =
      std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double>(1.0 / c.refreshHz));
  std::vector<FramePacer::Clock::time_point> presents;
  for (int frame = 0; frame < 600; ++frame) {
    now += 1ms;  // the frame's work
    pacer.BeforePresent();
    if (c.waitsForVsync) now = FramePacer::Clock::time_point((now.time_since_epoch() / refresh + 1) * refresh);
    pacer.AfterPresent();
    presents.push_back(now);
  }
  EXPECT_EQ(pacer.TrustsVsync(), c.waitsForVsync);
  const std::chrono::duration<double> span = presents.back() - presents[100];
  EXPECT_NEAR(static_cast<double>(presents.size() - 101) / span.count(), 60.0, 0.5);
  for (std::size_t i = 101; i < presents.size(); ++i) {
    // Never two frames within the snowfall's one; under vsync never more
    // than one refresh late.
    EXPECT_GT(presents[i] - presents[i - 1], 16.6ms - refresh) << "frame " << i;
    if (c.waitsForVsync) {
      EXPECT_LT(presents[i] - presents[i - 1], 16.7ms + refresh) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Refreshes, FastDisplay,
                         testing::Values(FastDisplayCase{120, true}, FastDisplayCase{144, true},
                                         FastDisplayCase{75, true}, FastDisplayCase{144, false},
                                         FastDisplayCase{240, false}));

}  // namespace
}  // namespace vintrel::linux_backend
