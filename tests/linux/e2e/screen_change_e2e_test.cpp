// The standalone saver while the screen changes under it (RandR: a monitor
// goes, a mode changes): the window and the frame follow the new screen.

#include <gtest/gtest.h>

#include "platform/run_outcome.h"
#include "tests/support/real_saver_fixture.h"

namespace vintrel::e2e {
namespace {

using namespace std::chrono_literals;

class ScreenChangeTest : public SaverFixture {
 protected:
  ScreenChangeTest() : SaverFixture(VINTREL_EXECUTABLE) {}
};

// On a 1280 x 960 screen, which Xvfb can make smaller and large again.
TEST_F(ScreenChangeTest, TheWindowAndTheFrameFollowTheScreensSize) {
  saver_ = std::make_unique<SaverProcess>(VINTREL_EXECUTABLE, std::vector<std::string>{"/s"}, Environment(),
                                          StandardErrorFile());
  ASSERT_TRUE(WaitForFrame(0, 0, 2)) << StandardError();
  ASSERT_EQ(RunCommand("xrandr --fb 640x480 2>/dev/null; xdpyinfo | grep -q 'dimensions: *640x480'"), 0);
  EXPECT_TRUE(WaitForFrame(0, 0, 1, 10s)) << "the frame stayed as it was on the larger screen";
  ASSERT_TRUE(saver_->IsRunning()) << StandardError();
  ASSERT_EQ(RunCommand("xrandr --fb 1280x960 2>/dev/null; xdpyinfo | grep -q 'dimensions: *1280x960'"), 0);
  EXPECT_TRUE(WaitForFrame(0, 0, 2, 10s)) << "the frame did not grow with the screen";
  EXPECT_EQ(StandardError(), "");
  ASSERT_EQ(RunCommand("xdotool key space"), 0);
  EXPECT_EQ(saver_->WaitForExit(5s), kExitNormal);
}

}  // namespace
}  // namespace vintrel::e2e
