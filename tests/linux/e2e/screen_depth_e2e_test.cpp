// The real vintrel on X screens of every depth (each case's Xvfb is started
// with the depth it tests): a true-colour screen of 15, 16, 24 or 30 bits
// shows the frame, standalone and hosted. On an 8-bit screen the saver's own
// window takes the server's 8-bit true-colour visual and shows the frame in
// its few colours; a host's window of the colour-mapped default visual
// can't show it, and the set-up failure box says so.

#include <gtest/gtest.h>

#include <signal.h>

#include <X11/Xlib.h>

#include "platform/run_outcome.h"
#include "tests/support/real_saver_fixture.h"

namespace vintrel::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kExecutable = VINTREL_EXECUTABLE;

struct ScreenVisual {
  int depth = 0;
  bool trueColour = false;
};

ScreenVisual VisualOfTheScreen() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  const ScreenVisual visual{DefaultDepth(display, DefaultScreen(display)),
                            DefaultVisual(display, DefaultScreen(display))->c_class == TrueColor};
  XCloseDisplay(display);
  return visual;
}

class ScreenDepthTest : public SaverFixture {
 protected:
  ScreenDepthTest() : SaverFixture(kExecutable) {}

  void Start(const std::vector<std::string>& arguments) {
    saver_.reset();
    saver_ = std::make_unique<SaverProcess>(kExecutable, arguments, Environment(), StandardErrorFile());
  }
};

// Each case's name says the depth of its screen (tests/linux/e2e/CMakeLists.txt).
class TrueColourScreenTest : public ScreenDepthTest, public testing::WithParamInterface<int> {};

TEST_P(TrueColourScreenTest, ShowsTheFrameStandaloneAndHosted) {
  const ScreenVisual visual = VisualOfTheScreen();
  ASSERT_EQ(visual.depth, GetParam());
  ASSERT_TRUE(visual.trueColour) << "a " << visual.depth << "-bit screen";
  std::cout << "a " << visual.depth << "-bit TrueColor screen\n";
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/s"}, {"-root"}}) {
    SCOPED_TRACE(arguments.front());
    Start(arguments);
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    EXPECT_EQ(StandardError(), "");
    saver_->Signal(SIGTERM);
    EXPECT_EQ(saver_->WaitForExit(5s), kExitNormal);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TrueColourScreenTest, testing::Values(15, 16, 24, 30),
                         [](const testing::TestParamInfo<int>& depth) { return "Depth" + std::to_string(depth.param); });

TEST_F(ScreenDepthTest, OnAnEightBitScreenAColourMappedWindowIsRefusedWithThatReason) {
  const ScreenVisual visual = VisualOfTheScreen();
  ASSERT_EQ(visual.depth, 8);
  ASSERT_FALSE(visual.trueColour);
  {
    Start({"/s"});
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(saver_->IsRunning()) << StandardError();
    EXPECT_EQ(StandardError(), "") << "refused";
    EXPECT_FALSE(screen_.Windows().FindMapped("SCRNSAVE:Vintrel").has_value()) << "a box";
    saver_->Signal(SIGTERM);
    EXPECT_EQ(saver_->WaitForExit(5s), kExitNormal);
  }
  {
    Start({"-root"});
    std::optional<test_support::XWindowId> box;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!box && saver_->IsRunning() && std::chrono::steady_clock::now() < deadline) {
      box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel");
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(box.has_value()) << "no box; " << StandardError();
    const std::string said = StandardError();
    EXPECT_NE(said.find("are " + std::to_string(visual.depth) + "-bit PseudoColor, indexes into a colour map"),
              std::string::npos)
        << said;
    saver_->Signal(SIGTERM);
    EXPECT_EQ(saver_->WaitForExit(5s), kExitSetUpFailed) << said;
  }
}

}  // namespace
}  // namespace vintrel::e2e
