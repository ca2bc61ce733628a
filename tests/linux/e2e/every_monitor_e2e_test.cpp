// The standalone saver on a screen of two monitors, side by side or one
// above the other (one wide or tall Xvfb screen split with xrandr, as the X
// server lists two real monitors), with a window manager or without: each
// shows the whole frame, and a key still ends the run.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/real_saver_fixture.h"

namespace vintrel::monitors_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::Classify;
using e2e::Crop;
using e2e::FrameContents;
using e2e::RunCommand;
using e2e::Screenshot;

const fs::path kExecutable = VINTREL_EXECUTABLE;
const fs::path kOutputDir = VINTREL_TEST_OUTPUT_DIR;

struct Layout {
  const char* name;
  // The second monitor's place; the first is at 0,0. Both 640 x 480.
  int secondX;
  int secondY;
  bool windowManager;  // openbox, which puts a full-screen window on one monitor
};
// Named in test listings by its name.
inline void PrintTo(const Layout& c, std::ostream* out) { *out << c.name; }

// The saver on a screen of monitors: its folder, backdrop, screen and
// process are the shared fixture's.
class MonitorsFixture : public e2e::SaverFixture {
 protected:
  MonitorsFixture() : SaverFixture(kExecutable) {}

  void StartSaver() {
    saver_ = std::make_unique<e2e::SaverProcess>(kExecutable, std::vector<std::string>{"/s"},
                                                 Environment({{"XSCREENSAVER_WINDOW", ""}}), StandardErrorFile());
  }
  // The whole frame at x, y of the shot: the backdrop over nearly all of it
  // and nothing of it on the bands beside.
  [[nodiscard]] FrameContents FrameAt(const Screenshot& shot, int x, int y) const {
    return Classify(Crop(shot, x, y, 640, 480), backdrop_);
  }
  [[nodiscard]] static bool IsWhole(const FrameContents& contents) {
    return contents.Backdrop > contents.BackdropPixels() * 9 / 10 && contents.BandOther == 0;
  }
  // True once `condition` holds for a shot of the screen; false once the
  // saver has ended or 20 s have passed.
  template <class Condition>
  bool WaitFor(Condition&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && saver_->IsRunning()) {
      shot_ = screen_.Capture();
      if (condition(shot_)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

class EveryMonitorTest : public MonitorsFixture, public testing::WithParamInterface<Layout> {};
class MonitorsChangeTest : public MonitorsFixture {};

TEST_P(EveryMonitorTest, EachMonitorShowsTheFrameAndAKeyEndsTheRun) {
  const Layout& layout = GetParam();
  ASSERT_EQ(RunCommand("xrandr --setmonitor first 640/169x480/127+0+0 screen"), 0);
  ASSERT_EQ(RunCommand("xrandr --setmonitor second 640/169x480/127+" + std::to_string(layout.secondX) + "+" +
                       std::to_string(layout.secondY) + " none"),
            0);
  ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);

  std::unique_ptr<e2e::SaverProcess> windowManager;
  if (layout.windowManager) {
    windowManager = std::make_unique<e2e::SaverProcess>("/usr/bin/openbox", std::vector<std::string>{},
                                                        std::map<std::string, std::string>{}, folder_ / "wm.txt");
    bool ready = false;
    for (int tries = 0; tries < 100 && !ready; ++tries) {
      ready = RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ready) << "openbox did not start";
  }
  StartSaver();

  const auto shows = [&](const Screenshot& shot, int x, int y) {
    const FrameContents contents = FrameAt(shot, x, y);
    return IsWhole(contents) && contents.White + contents.BandWhite >= 100;
  };
  const bool both = WaitFor([&](const Screenshot& shot) {
    return shows(shot, 0, 0) && shows(shot, layout.secondX, layout.secondY);
  });
  shot_.SavePng(kOutputDir / (std::string("monitors-") + layout.name + ".png"));
  EXPECT_TRUE(both) << "not both monitors show the frame; " << StandardError();
  // The keyboard's focus is the saver's (what is typed goes to no other
  // window), with a window manager as without one.
  EXPECT_EQ(RunCommand("xprop -id \"$(xdotool getwindowfocus)\" _NET_WM_PID | grep -q '= " +
                       std::to_string(saver_->Pid()) + "$'"),
            0)
      << "the focus is elsewhere";

  ASSERT_EQ(RunCommand("xdotool key space"), 0);
  EXPECT_EQ(saver_->WaitForExit(1s), 0);
}

// A 1280 x 480 screen shows the frame once, in the middle, until it is
// split into two monitors during the run: then each shows it.
TEST_F(MonitorsChangeTest, TheOutputsFollowMonitorsThatChangeDuringTheRun) {
  ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);
  StartSaver();
  const auto shows = [&](const Screenshot& shot, int x, int y) { return IsWhole(FrameAt(shot, x, y)); };
  EXPECT_TRUE(WaitFor([&](const Screenshot& shot) { return shows(shot, 320, 0); })) << "no frame in the middle";
  ASSERT_EQ(RunCommand("xrandr --setmonitor first 640/169x480/127+0+0 screen && "
                       "xrandr --setmonitor second 640/169x480/127+640+0 none"),
            0);
  EXPECT_TRUE(WaitFor([&](const Screenshot& shot) { return shows(shot, 0, 0) && shows(shot, 640, 0); }))
      << "the new monitors don't each show the frame";
  ASSERT_EQ(RunCommand("xdotool key space"), 0);
  EXPECT_EQ(saver_->WaitForExit(1s), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryMonitorTest,
                         testing::Values(Layout{"sideBySide", 640, 0, false}, Layout{"oneAboveTheOther", 0, 480, false},
                                         Layout{"sideBySideWithAWindowManager", 640, 0, true}),
                         [](const testing::TestParamInfo<Layout>& layout) { return layout.param.name; });

}  // namespace
}  // namespace vintrel::monitors_test
