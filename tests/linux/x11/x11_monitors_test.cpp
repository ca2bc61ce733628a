// The monitors the X server lists for its screen, on one wide Xvfb screen
// split into monitors with xrandr, as two side-by-side monitors show to X.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/x11/x11_monitors.h"

namespace vintrel::linux_backend {
namespace {

void Xrandr(const std::string& arguments) {
  const std::string command = "xrandr " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(XMonitorsTest, ListsTheMonitorsTheServerHasInItsOrder) {
  // The 1280 x 480 screen as one monitor.
  EXPECT_EQ(MonitorsOfTheScreen(), (std::vector<ScreenRect>{{0, 0, 1280, 480}}));

  Xrandr("--setmonitor left 640/169x480/127+0+0 screen");
  Xrandr("--setmonitor right 640/169x480/127+640+0 none");
  EXPECT_EQ(MonitorsOfTheScreen(), (std::vector<ScreenRect>{{0, 0, 640, 480}, {640, 0, 640, 480}}));

  // Monitors of other sizes, one not at the top.
  Xrandr("--delmonitor right");
  Xrandr("--setmonitor small 400/100x300/75+700+100 none");
  EXPECT_EQ(MonitorsOfTheScreen(), (std::vector<ScreenRect>{{0, 0, 640, 480}, {700, 100, 400, 300}}));

  Xrandr("--delmonitor small");
  Xrandr("--delmonitor left");
  EXPECT_EQ(MonitorsOfTheScreen(), (std::vector<ScreenRect>{{0, 0, 1280, 480}}));
}

TEST(XMonitorsTest, NoDisplayMeansNoMonitors) {
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", ":9999", 1);
  EXPECT_TRUE(MonitorsOfTheScreen().empty());
  setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace vintrel::linux_backend
