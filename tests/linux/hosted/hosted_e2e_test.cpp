// The real vintrel drawing into a window another client made, as a screen-
// saver host runs it: named on the command line or in $XSCREENSAVER_WINDOW,
// ended by the host (signals, the window going away), never by the keyboard
// or pointer.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/run_outcome.h"
#include "test_host_window.h"
#include "tests/support/frame_on_screen.h"
#include "tests/support/real_saver_fixture.h"
#include "tests/support/saver_process.h"
#include "tests/support/x_screen.h"

namespace vintrel::hosted_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::Classify;
using e2e::IsBlack;
using e2e::FrameContents;
using e2e::RunCommand;
using e2e::SaverProcess;
using e2e::Screenshot;

const fs::path kExecutable = VINTREL_EXECUTABLE;
const fs::path kOutputDir = VINTREL_TEST_OUTPUT_DIR;

std::string Hex(std::uint32_t id) {
  std::ostringstream text;
  text << "0x" << std::hex << id;
  return text.str();
}

class HostedTest : public e2e::SaverFixture {
 protected:
  HostedTest() : SaverFixture(kExecutable) {}

  void SetUp() override {
    SaverFixture::SetUp();
    host_ = std::make_unique<TestHostWindow>(640, 480);
    topLevelsBefore_ = screen_.Windows().MappedTopLevels();
  }

  void NewHostWindow() {
    host_.reset();
    host_ = std::make_unique<TestHostWindow>(640, 480);
  }

  // xscreensaverWindow: $XSCREENSAVER_WINDOW; empty: none.
  void Start(const std::vector<std::string>& arguments, const std::string& xscreensaverWindow = "") {
    saver_ = std::make_unique<SaverProcess>(kExecutable, arguments,
                                            Environment({{"XSCREENSAVER_WINDOW", xscreensaverWindow}}),
                                            StandardErrorFile());
  }

  void StartOnTheHostWindow(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"--window-id", Hex(host_->Id())};
    arguments.insert(arguments.end(), more.begin(), more.end());
    Start(arguments);
  }

  // Mapped top-level windows that were not there when the test began.
  [[nodiscard]] std::vector<test_support::XWindowId> NewTopLevels() const {
    std::vector<test_support::XWindowId> added;
    for (const test_support::XWindowId window : screen_.Windows().MappedTopLevels()) {
      if (window != host_->Id() &&
          std::find(topLevelsBefore_.begin(), topLevelsBefore_.end(), window) == topLevelsBefore_.end()) {
        added.push_back(window);
      }
    }
    return added;
  }

  // The host ends the run: within a second, status 0, the host's window as
  // it was and nothing of the saver's left.
  void EndAsTheHostDoes(int signalNumber = SIGTERM) {
    saver_->Signal(signalNumber);
    EXPECT_EQ(saver_->WaitForExit(1s), 0) << StandardError();
    EXPECT_TRUE(host_->IsMappedStill());
    EXPECT_TRUE(NewTopLevels().empty());
  }

  std::unique_ptr<TestHostWindow> host_;
  std::vector<test_support::XWindowId> topLevelsBefore_;
};

TEST_F(HostedTest, DrawsIntoTheWindowTheHostNamesAndMapsNothingOfItsOwn) {
  struct Naming {
    const char* name;
    std::function<std::vector<std::string>(const std::string& id)> arguments;
    bool inEnvironment;
  };
  const Naming namings[] = {
      {"--window-id in hex", [](const std::string& id) { return std::vector<std::string>{"--window-id", id}; }, false},
      {"-window-id in decimal",
       [](const std::string& id) {
         return std::vector<std::string>{"-window-id", std::to_string(std::stoul(id, nullptr, 16))};
       },
       false},
      {"/s and --window-id, as XScreenSaver's preview runs it",
       [](const std::string& id) { return std::vector<std::string>{"/s", "--window-id", id}; }, false},
      {"--root with $XSCREENSAVER_WINDOW", [](const std::string&) { return std::vector<std::string>{"--root"}; },
       true},
      {"$XSCREENSAVER_WINDOW alone", [](const std::string&) { return std::vector<std::string>{}; }, true},
      {"-root -window --fps and an unknown option",
       [](const std::string&) { return std::vector<std::string>{"-root", "-window", "--fps", "--delay", "5"}; },
       true},
  };
  for (const Naming& naming : namings) {
    SCOPED_TRACE(naming.name);
    NewHostWindow();  // showing no earlier run's last frame
    const std::string id = Hex(host_->Id());
    Start(naming.arguments(id), naming.inEnvironment ? id : "");
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    EXPECT_LT(contents_.Other, contents_.BackdropPixels() / 200);
    EXPECT_GE(contents_.White + contents_.BandWhite, 100);
    EXPECT_TRUE(NewTopLevels().empty());
    EXPECT_EQ(StandardError(), "");
    EndAsTheHostDoes();
  }
  shot_.SavePng(kOutputDir / "hosted-screenshot.png");
}

TEST_F(HostedTest, KeysAndThePointerLeaveAHostedRunToTheHost) {
  StartOnTheHostWindow();
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  for (const char* input : {"key a", "key Escape", "key shift", "mousemove 100 100", "mousemove_relative 5 5",
                            "click 1", "click 3"}) {
    ASSERT_EQ(RunCommand(std::string("xdotool ") + input), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(saver_->IsRunning()) << input << " ended the hosted run";
  }
  const Screenshot before = screen_.Capture();
  std::this_thread::sleep_for(500ms);
  const Screenshot after = screen_.Capture();
  EXPECT_NE(before.Pixels.size(), 0U);
  EXPECT_FALSE(std::equal(before.Pixels.begin(), before.Pixels.end(), after.Pixels.begin(),
                          [](const e2e::Rgb& a, const e2e::Rgb& b) {
                            return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
                          }))
      << "the flakes stopped moving";
  EndAsTheHostDoes();
}

TEST_F(HostedTest, TheHostsSignalsEndTheRunCleanly) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    NewHostWindow();
    StartOnTheHostWindow();
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    EndAsTheHostDoes(signalNumber);
  }
}

TEST_F(HostedTest, AHangUpEndsAStandaloneSaverAsTerminationDoes) {
  host_->Destroy();
  ASSERT_EQ(RunCommand("xdotool mousemove 640 480"), 0);
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame(0, 0, 2)) << StandardError();
  saver_->Signal(SIGHUP);
  EXPECT_EQ(saver_->WaitForExit(1s), 0) << StandardError();
}

TEST_F(HostedTest, TheHostsWindowGoingAwayEndsTheRun) {
  StartOnTheHostWindow();
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  host_->Destroy();
  EXPECT_EQ(saver_->WaitForExit(1s), 0) << StandardError();
  EXPECT_TRUE(NewTopLevels().empty());
}

TEST_F(HostedTest, TheFrameFollowsTheHostWindowsSize) {
  StartOnTheHostWindow();
  ASSERT_TRUE(WaitForFrame()) << StandardError();

  // Twice as large: every frame pixel shows as 2 x 2.
  host_->Resize(1280, 960);
  ASSERT_TRUE(WaitForFrame(0, 0, 2)) << "not scaled to 1280 x 960; " << StandardError();
  shot_.SavePng(kOutputDir / "hosted-1280x960.png");

  // Wider than the frame's aspect: black bars left and right, the frame in
  // the middle at its own size.
  host_->Resize(960, 480);
  ASSERT_TRUE(WaitForFrame(160, 0)) << "not letterboxed in 960 x 480; " << StandardError();
  EXPECT_TRUE(IsBlack(shot_, 0, 0, 160, 480));
  EXPECT_TRUE(IsBlack(shot_, 800, 0, 160, 480));

  // Larger than the screen, then as large as it: the part on the screen is
  // the same size both times, the frame's size is not.
  host_->Resize(2560, 1920);
  std::this_thread::sleep_for(1s);  // frames at that size
  ASSERT_TRUE(saver_->IsRunning()) << StandardError();
  host_->Resize(1280, 960);
  ASSERT_TRUE(WaitForFrame(0, 0, 2)) << "not scaled back to 1280 x 960; " << StandardError();
  EndAsTheHostDoes();
}

TEST_F(HostedTest, AWindowThatIsNotThereOpensNothingAndSaysSo) {
  host_->Destroy();
  static_cast<void>(screen_.WindowsCreatedSince());  // from now on
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--window-id", "0x7654321"}, {"--window-id", "preview"}, {"--window-id"}}) {
    SCOPED_TRACE(arguments.back());
    Start(arguments);
    EXPECT_EQ(saver_->WaitForExit(10s), kExitNoWindow);
    EXPECT_NE(StandardError().find("no window of the host to draw into"), std::string::npos) << StandardError();
    EXPECT_EQ(screen_.WindowsCreatedSince(), 0);
  }
}

TEST_F(HostedTest, AHostWindowFarLargerThanTheScreenCostsNoMoreThanTheScreen) {
  // 32767 a side: 4 GB of pixels, of which the screen shows 1280 x 960. The
  // limit on the address space is one a user may well run under.
  host_ = std::make_unique<TestHostWindow>(32767, 32767);
  saver_ = std::make_unique<SaverProcess>(
      "/bin/sh",
      std::vector<std::string>{"-c", "ulimit -v 1500000 && exec \"$0\" --window-id \"$1\"", kExecutable.string(),
                               Hex(host_->Id())},
      Environment(), StandardErrorFile());
  // The frame's top bar covers what the screen shows of the window: the
  // host's grey goes black.
  bool drawn = false;
  for (int tries = 0; tries < 100 && !drawn && saver_->IsRunning(); ++tries) {
    std::this_thread::sleep_for(100ms);
    drawn = IsBlack(screen_.Capture(), 0, 0, 1280, 960);
  }
  EXPECT_TRUE(drawn) << StandardError();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(saver_->IsRunning()) << StandardError();
  std::ifstream status("/proc/" + std::to_string(saver_->Pid()) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::cout << "32767 x 32767 host window, peak resident: " << line << "\n";
  }
  EXPECT_EQ(StandardError(), "");
  EndAsTheHostDoes();
}

TEST_F(HostedTest, AnInputOnlyHostWindowIsRefusedWithThatReason) {
  host_ = std::make_unique<TestHostWindow>(640, 480, TestHostWindow::Kind::ForInputOnly);
  StartOnTheHostWindow();
  std::optional<test_support::XWindowId> box;
  for (int tries = 0; tries < 200 && !box && saver_->IsRunning(); ++tries) {
    std::this_thread::sleep_for(50ms);
    box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel");
  }
  ASSERT_TRUE(box.has_value()) << StandardError();
  EXPECT_NE(StandardError().find("is an InputOnly window: it has no pixels to draw in"), std::string::npos)
      << StandardError();
  saver_->Signal(SIGTERM);
  EXPECT_EQ(saver_->WaitForExit(2s), kExitSetUpFailed);
}

// --flakes stands in for the stored setting in a hosted run only, converted
// as a stored text is; white pixels counted as the standalone tests count
// them (a flake is at most 4 x 4 of them).
struct FlakesCase {
  const char* name;
  const char* stored;  // nullptr: nothing stored
  std::vector<std::string> option;
  bool hosted;
  int minimumWhite;
  int maximumWhite;
};
// Named in test listings by its name.
inline void PrintTo(const FlakesCase& c, std::ostream* out) { *out << c.name; }

class FlakesOptionTest : public HostedTest, public testing::WithParamInterface<FlakesCase> {};

TEST_P(FlakesOptionTest, StandsInForTheStoredSettingInAHostedRun) {
  const FlakesCase& c = GetParam();
  if (c.stored != nullptr) {
    StoreFlakeCount(c.stored);
  }
  if (c.hosted) {
    StartOnTheHostWindow(c.option);
  } else {
    host_->Destroy();
    Start(c.option);
  }
  // Standalone, the frame covers the whole 1280 x 960 screen.
  ASSERT_TRUE(WaitForFrame(0, 0, c.hosted ? 1 : 2)) << StandardError();
  EXPECT_GE(contents_.White + contents_.BandWhite, c.minimumWhite);
  EXPECT_LE(contents_.White + contents_.BandWhite, c.maximumWhite);
  if (c.hosted) {
    EndAsTheHostDoes();
  } else {
    ASSERT_EQ(RunCommand("xdotool key space"), 0);
    EXPECT_EQ(saver_->WaitForExit(2s), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FlakesOptionTest,
    testing::Values(FlakesCase{"storedWithoutOption", "0", {}, true, 0, 0},
                    FlakesCase{"nothingStoredNoOption", nullptr, {}, true, 100, 1600},
                    FlakesCase{"optionOverStored", "0", {"--flakes", "1000"}, true, 1600, 16000},
                    FlakesCase{"zeroOverStored", "1000", {"--flakes", "0"}, true, 0, 0},
                    FlakesCase{"oneDash", "1000", {"-flakes", "0"}, true, 0, 0},
                    FlakesCase{"notANumberGives100", "0", {"--flakes", "many"}, true, 100, 1600},
                    FlakesCase{"emptyGives100", "0", {"--flakes", ""}, true, 100, 1600},
                    FlakesCase{"negativeHeldToZero", "1000", {"--flakes", "-5"}, true, 0, 0},
                    FlakesCase{"halfRoundsToEvenDown", "0", {"--flakes", "0.5"}, true, 0, 0},
                    // A flake shows as 16 white pixels: 2 of them as 17 to 32.
                    FlakesCase{"halfRoundsToEvenUp", "0", {"--flakes", "1.5"}, true, 17, 32},
                    FlakesCase{"halfRoundsToEvenDownAgain", "0", {"--flakes", "2.5"}, true, 17, 32},
                    FlakesCase{"standaloneIgnoresIt", "0", {"--flakes", "1000"}, false, 0, 0}),
    [](const testing::TestParamInfo<FlakesCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::hosted_test
