// The saver where the memory for a screen's pixels can't be had (a 4096 x
// 4096 screen, 64 MB of them, under a limit on the address space of 68 MB,
// some 20 MB of it the program's own mappings) and it
// scales the frame itself (the server has no RENDER): the set-up failure box
// says so and the run ends through its tear-down. Where the server scales,
// the saver holds nothing of the screen's size, and the same limit is no
// trouble.

#include <gtest/gtest.h>

#include <signal.h>

#include "platform/run_outcome.h"
#include "tests/support/frame_on_screen.h"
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
        "/bin/sh", std::vector<std::string>{"-c", "ulimit -v 70000 && exec \"$0\" \"$1\"", VINTREL_EXECUTABLE, mode},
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
      "/bin/sh", std::vector<std::string>{"-c", "ulimit -v 70000 && exec \"$0\" /s", VINTREL_EXECUTABLE},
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

class ServerScaledMemoryTest : public SaverFixture {
 protected:
  ServerScaledMemoryTest() : SaverFixture(VINTREL_EXECUTABLE) {}

  // True once the frame shows at its fit of the 4096 x 4096 screen (4096 x
  // 3072, 512 rows down): the backdrop, read at the middle of each frame
  // pixel, over nearly all of it.
  bool WaitForTheScaledFrame() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && saver_->IsRunning()) {
      const Screenshot shot = screen_.Capture();
      if (shot.Width == 4096 && shot.Height == 4096) {
        Screenshot frame{640, 480, {}};
        for (int y = 0; y < 480; ++y) {
          for (int x = 0; x < 640; ++x) frame.Pixels.push_back(shot.At((2 * x + 1) * 4096 / 1280, 512 + (2 * y + 1) * 3072 / 960));
        }
        const FrameContents contents = Classify(frame, backdrop_);
        if (contents.Backdrop > contents.BackdropPixels() * 9 / 10) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(ServerScaledMemoryTest, AScreenOfAnySizeTakesNoMoreMemoryStandaloneHostedOrGrowing) {
  const struct {
    const char* mode;
    const char* startScreen;  // empty: as it is, 4096 x 4096
  } cases[] = {{"/s", ""}, {"-root", ""}, {"/s", "640x480"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.startScreen);
    ASSERT_EQ(RunCommand(std::string("xrandr --fb ") + (*c.startScreen != '\0' ? c.startScreen : "4096x4096") +
                         " 2>/dev/null; xdotool mousemove 10 10"),
              0);
    saver_ = std::make_unique<SaverProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "ulimit -v 70000 && exec \"$0\" \"$1\"", VINTREL_EXECUTABLE, c.mode},
        Environment(), StandardErrorFile());
    if (*c.startScreen != '\0') {
      ASSERT_TRUE(WaitForFrame()) << StandardError();
      ASSERT_EQ(RunCommand("xrandr --fb 4096x4096 2>/dev/null"), 0);
    }
    EXPECT_TRUE(WaitForTheScaledFrame()) << StandardError();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(saver_->IsRunning()) << StandardError();
    EXPECT_FALSE(screen_.Windows().FindMapped("SCRNSAVE:Vintrel").has_value()) << StandardError();
    EXPECT_EQ(StandardError(), "");
    saver_->Signal(SIGTERM);
    EXPECT_EQ(saver_->WaitForExit(5s), kExitNormal);
  }
}

}  // namespace
}  // namespace vintrel::e2e
