// The standalone saver on a screen of two monitors, side by side or one
// above the other (one wide or tall Xvfb screen split with xrandr, as the X
// server lists two real monitors), with a window manager or without: each
// shows the whole frame, and a key still ends the run.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/linux/e2e/frame_check.h"
#include "tests/linux/e2e/saver_process.h"
#include "tests/linux/e2e/x_screen.h"

namespace vintrel::monitors_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::Classify;
using e2e::Crop;
using e2e::FrameContents;
using e2e::RunCommand;
using e2e::Screenshot;

// Both paths are macros defined by the build. The folder of the executable must also hold
// vintrel.bmp, which the tests load as the expected backdrop.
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

class EveryMonitorTest : public testing::TestWithParam<Layout> {};

TEST_P(EveryMonitorTest, EachMonitorShowsTheFrameAndAKeyEndsTheRun) {
  const Layout& layout = GetParam();
  // The geometry reads width in pixels/millimetres x height in pixels/millimetres + x + y. The
  // first monitor takes the output named "screen"; the second is given "none", as there is no
  // other output. The definitions stay on the X server after this test, while MonitorsChangeTest
  // needs a screen that isn't split yet.
  ASSERT_EQ(RunCommand("xrandr --setmonitor first 640/169x480/127+0+0 screen"), 0);
  ASSERT_EQ(RunCommand("xrandr --setmonitor second 640/169x480/127+" + std::to_string(layout.secondX) + "+" +
                       std::to_string(layout.secondY) + " none"),
            0);
  ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);

  std::string pattern = (fs::temp_directory_path() / "vintrel-monitors-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so folder may be made from pattern only
  // after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // Declared before the saver and so destroyed after it; stays null for layouts without a window
  // manager.
  std::unique_ptr<e2e::SaverProcess> windowManager;
  if (layout.windowManager) {
    windowManager = std::make_unique<e2e::SaverProcess>("/usr/bin/openbox", std::vector<std::string>{},
                                                        std::map<std::string, std::string>{}, folder / "wm.txt");
    bool ready = false;
    // A window manager sets this root property once it is running. The saver must not start
    // earlier, or its window could appear unmanaged. With 100 tries and a 50 ms pause after each,
    // the wait lasts at least 5 s before it fails.
    for (int tries = 0; tries < 100 && !ready; ++tries) {
      ready = RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ready) << "openbox did not start";
  }
  const Picture backdrop = LoadPicture((kExecutable.parent_path() / "vintrel.bmp").string());
  e2e::XScreen screen;
  // The fresh folder as XDG_CONFIG_HOME keeps the settings of whoever runs the test out of the
  // result.
  e2e::SaverProcess saver(kExecutable, {"/s"}, {{"XDG_CONFIG_HOME", folder.string()}, {"XSCREENSAVER_WINDOW", ""}},
                          folder / "stderr.txt");

  // A monitor counts as showing the frame when more than nine tenths of the backdrop pixels match,
  // the band holds no foreign colour and at least 100 pixels are white. With 1000 backdrop pixels,
  // 900 matches would be too few and 901 enough.
  const auto shows = [&](const Screenshot& shot, int x, int y) {
    const FrameContents contents = Classify(Crop(shot, x, y, 640, 480), backdrop);
    return contents.Backdrop > contents.BackdropPixels() * 9 / 10 && contents.BandOther == 0 &&
           contents.White + contents.BandWhite >= 100;
  };
  bool both = false;
  Screenshot shot;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Both monitors are judged on the same screenshot, so they must show the frame at the same time.
  // A saver that exits early ends the wait without using up the 20 s.
  while (!both && std::chrono::steady_clock::now() < deadline && saver.IsRunning()) {
    shot = screen.Capture();
    both = shows(shot, 0, 0) && shows(shot, layout.secondX, layout.secondY);
    std::this_thread::sleep_for(50ms);
  }
  // Saved before the result is checked, so a failed run leaves its last screenshot to look at.
  shot.SavePng(kOutputDir / (std::string("monitors-") + layout.name + ".png"));
  std::ifstream errors(folder / "stderr.txt");
  std::stringstream text;
  text << errors.rdbuf();
  // Only an expectation, so the key is still tried and the folder still removed when a monitor
  // fails.
  EXPECT_TRUE(both) << "not both monitors show the frame; " << text.str();

  ASSERT_EQ(RunCommand("xdotool key space"), 0);
  EXPECT_EQ(saver.WaitForExit(1s), 0);
  // With an error code, remove_all reports a failed cleanup there and doesn't throw, so leftovers
  // can't fail the test.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A 1280 x 480 screen shows the frame once, in the middle, until it is
// split into two monitors during the run: then each shows it.
TEST(MonitorsChangeTest, TheOutputsFollowMonitorsThatChangeDuringTheRun) {
  ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);
  std::string pattern = (fs::temp_directory_path() / "vintrel-monitors-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const Picture backdrop = LoadPicture((kExecutable.parent_path() / "vintrel.bmp").string());
  e2e::XScreen screen;
  e2e::SaverProcess saver(kExecutable, {"/s"}, {{"XDG_CONFIG_HOME", folder.string()}, {"XSCREENSAVER_WINDOW", ""}},
                          folder / "stderr.txt");
  // Unlike the check in the test above, this one asks for no white pixels.
  const auto shows = [&](const Screenshot& shot, int x, int y) {
    const FrameContents contents = Classify(Crop(shot, x, y, 640, 480), backdrop);
    return contents.Backdrop > contents.BackdropPixels() * 9 / 10 && contents.BandOther == 0;
  };
  // Takes new screenshots until one meets the condition. It gives false after 20 s or as soon as
  // the saver has ended, so a crash shows up quickly.
  const auto waitFor = [&](auto&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && saver.IsRunning()) {
      if (condition(screen.Capture())) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  // The 640-wide frame is centred on the 1280-wide screen: (1280 - 640) / 2 = 320.
  EXPECT_TRUE(waitFor([&](const Screenshot& shot) { return shows(shot, 320, 0); })) << "no frame in the middle";
  // Splits the screen while the saver is running. Waiting for the centred frame first proves that
  // the saver had already settled on the single-screen layout.
  ASSERT_EQ(RunCommand("xrandr --setmonitor first 640/169x480/127+0+0 screen && "
                       "xrandr --setmonitor second 640/169x480/127+640+0 none"),
            0);
  EXPECT_TRUE(waitFor([&](const Screenshot& shot) { return shows(shot, 0, 0) && shows(shot, 640, 0); }))
      << "the new monitors don't each show the frame";
  ASSERT_EQ(RunCommand("xdotool key space"), 0);
  EXPECT_EQ(saver.WaitForExit(1s), 0);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// The names become part of the test names, where GoogleTest allows no blanks or dashes, and also
// of the screenshots' file names.
INSTANTIATE_TEST_SUITE_P(Layouts, EveryMonitorTest,
                         testing::Values(Layout{"sideBySide", 640, 0, false}, Layout{"oneAboveTheOther", 0, 480, false},
                                         Layout{"sideBySideWithAWindowManager", 640, 0, true}),
                         [](const testing::TestParamInfo<Layout>& layout) { return layout.param.name; });

}  // namespace
}  // namespace vintrel::monitors_test
