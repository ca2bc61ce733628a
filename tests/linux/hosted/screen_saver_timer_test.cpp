// Under a running saver, standalone or hosted, the X server's own screen
// saver still comes on when its timer runs out: the saver neither suspends
// nor resets it, so the monitor blanks and powers down as the user's
// settings say.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "test_host_window.h"
#include "tests/support/saver_process.h"

namespace vintrel::hosted_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kExecutable = VINTREL_EXECUTABLE;
constexpr int kTimerSeconds = 3;

// What the server's screen saver did while watched.
struct Observed {
  int cameOn = 0;
  int forced = 0;  // turned on or off by a client, not by the timer or input
};

class ScreenSaverTimerTest : public testing::TestWithParam<bool> {};

TEST_P(ScreenSaverTimerTest, StillComesOnUnderTheSaver) {
  const bool hosted = GetParam();
  const test_support::TestDisplay display = test_support::OpenTestDisplay();
  ASSERT_TRUE(display);
  int event = 0;
  int error = 0;
  ASSERT_TRUE(XScreenSaverQueryExtension(display.get(), &event, &error)) << "no MIT-SCREEN-SAVER extension";
  const Window root = DefaultRootWindow(display.get());
  XScreenSaverSelectInput(display.get(), root, ScreenSaverNotifyMask);
  XSetScreenSaver(display.get(), kTimerSeconds, 0, PreferBlanking, AllowExposures);
  XSync(display.get(), False);

  std::unique_ptr<TestHostWindow> host;
  std::vector<std::string> arguments{"/s"};
  if (hosted) {
    host = std::make_unique<TestHostWindow>(640, 480);
    std::ostringstream id;
    id << "0x" << std::hex << host->Id();
    arguments = {"--window-id", id.str()};
  }
  const std::string folder = (fs::temp_directory_path() / "vintrel-timer").string() + (hosted ? "-hosted" : "");
  fs::create_directories(folder);
  e2e::SaverProcess saver(kExecutable, arguments, {{"XDG_CONFIG_HOME", folder}, {"XSCREENSAVER_WINDOW", ""}},
                          fs::path(folder) / "stderr.txt");

  Observed observed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimerSeconds + 4);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display.get()) > 0) {
      XEvent next;
      XNextEvent(display.get(), &next);
      if (next.type == event + ScreenSaverNotify) {
        const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(next);
        observed.cameOn += notify.state == ScreenSaverOn ? 1 : 0;
        observed.forced += notify.forced != 0 ? 1 : 0;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display.get(), root, info);
  const int state = info->state;
  XFree(info);

  EXPECT_TRUE(saver.IsRunning()) << "the saver ended by itself";
  EXPECT_EQ(observed.forced, 0) << "the saver turned the server's screen saver on or off";
  EXPECT_GE(observed.cameOn, 1) << "the timer never fired";
  EXPECT_EQ(state, ScreenSaverOn);
  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.WaitForExit(2s), 0);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenSaverTimerTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& run) { return run.param ? "hosted" : "standalone"; });

}  // namespace
}  // namespace vintrel::hosted_test
