// The saver where the memory for a screen's pixels can't be had (a 4096 x
// 4096 screen, 64 MB of them, under a limit on the address space): the
// set-up failure box says so and the run ends through its tear-down.

#include <gtest/gtest.h>

#include <signal.h>

#include "platform/run_outcome.h"
#include "tests/support/real_saver_fixture.h"

namespace vintrel::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PresentingMemoryTest : public SaverFixture {
 protected:
  PresentingMemoryTest() : SaverFixture(VINTREL_EXECUTABLE) {}
};

TEST_F(PresentingMemoryTest, PixelsThatCantBeHadGiveTheSetUpBoxStandaloneAndHosted) {
  for (const char* mode : {"/s", "-root"}) {
    SCOPED_TRACE(mode);
    saver_ = std::make_unique<SaverProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "ulimit -v 90000 && exec \"$0\" \"$1\"", VINTREL_EXECUTABLE, mode},
        Environment(), StandardErrorFile());
    std::optional<test_support::XWindowId> box;
    for (int tries = 0; tries < 200 && !box && saver_->IsRunning(); ++tries) {
      std::this_thread::sleep_for(50ms);
      box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel");
    }
    ASSERT_TRUE(box.has_value()) << "no box; " << StandardError();
    EXPECT_EQ(StandardError(),
              "Error Number Returned: -2005532292 Error Message: Out of memory for the saver window's pixels "
              "(4096 x 4096)\n");
    saver_->Signal(SIGTERM);
    EXPECT_EQ(saver_->WaitForExit(2s), kExitSetUpFailed);
  }
}

TEST_F(PresentingMemoryTest, PixelsThatCantBeHadWhenTheScreenGrowsEndTheRunAfterOneBox) {
  // The run starts on a small screen, which then grows to 4096 x 4096.
  ASSERT_EQ(RunCommand("xrandr --fb 640x480 2>/dev/null; xdotool mousemove 10 10"), 0);
  saver_ = std::make_unique<SaverProcess>(
      "/bin/sh", std::vector<std::string>{"-c", "ulimit -v 90000 && exec \"$0\" /s", VINTREL_EXECUTABLE},
      Environment(), StandardErrorFile());
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  ASSERT_EQ(RunCommand("xrandr --fb 4096x4096 2>/dev/null"), 0);
  std::optional<test_support::XWindowId> box;
  for (int tries = 0; tries < 200 && !box && saver_->IsRunning(); ++tries) {
    std::this_thread::sleep_for(50ms);
    box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel");
  }
  ASSERT_TRUE(box.has_value()) << "no box; " << StandardError();
  const std::string said = StandardError();
  EXPECT_EQ(said, "-2005532292Out of memory for the saver window's pixels (4096 x 4096) Error in Animate Module.\n");
  std::optional<int> status;
  for (int attempt = 0; attempt < 20 && !status; ++attempt) {
    RunCommand("xdotool windowfocus " + std::to_string(*box) + " key Return");
    status = saver_->WaitForExit(500ms);
  }
  EXPECT_EQ(status, kExitNormal) << "the run went on without its frames";
  EXPECT_EQ(StandardError(), said) << "a second box";
}

}  // namespace
}  // namespace vintrel::e2e
