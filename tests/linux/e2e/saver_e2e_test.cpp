// The real vintrel executable on a private Xvfb display, driven with
// xdotool as a user would drive it.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame_check.h"
#include "platform/run_outcome.h"
#include "saver_process.h"
#include "x_screen.h"

namespace vintrel::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kExecutable = VINTREL_EXECUTABLE;
const fs::path kOutputDir = VINTREL_E2E_OUTPUT_DIR;

class SaverTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vintrel-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "home");
    backdrop_ = LoadPicture((kExecutable.parent_path() / "vintrel.bmp").string());
    ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);
    screen_.WindowsCreatedSince();
  }

  void TearDown() override {
    saver_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void Start(const std::vector<std::string>& arguments, const fs::path& executable = kExecutable) {
    saver_ = std::make_unique<SaverProcess>(
        executable, arguments,
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                           {"HOME", (folder_ / "home").string()}},
        folder_ / "stderr.txt");
  }

  void StoreFlakeCount(const std::string& text) {
    fs::create_directories(folder_ / "config" / "vintrel");
    std::ofstream(folder_ / "config" / "vintrel" / "settings.ini") << "[Settings]\nNumber of Snowflakes=" << text
                                                                    << "\n";
  }

  // True once the screen shows the saver's frame: the backdrop over nearly
  // all of its area.
  bool WaitForFrame(std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      shot_ = screen_.Capture();
      contents_ = Classify(shot_, backdrop_);
      if (contents_.Backdrop > contents_.BackdropPixels() * 9 / 10) {
        return true;
      }
      if (!saver_->IsRunning()) {
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  [[nodiscard]] std::string StandardError() const {
    std::ifstream file(folder_ / "stderr.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Ends a saver that a test left running, by a key as a user would.
  void EndWithAKey() {
    ASSERT_EQ(RunCommand("xdotool key space"), 0);
    EXPECT_EQ(saver_->WaitForExit(10s), 0);
  }

  fs::path folder_;
  Picture backdrop_;
  XScreen screen_;
  std::unique_ptr<SaverProcess> saver_;
  Screenshot shot_;
  FrameContents contents_;
};

TEST_F(SaverTest, AnUntouchedSaverKeepsRunningAndAnimating) {
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  const Screenshot first = shot_;
  for (int check = 0; check < 8; ++check) {
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(saver_->IsRunning()) << "ended untouched after " << check * 500 << " ms; " << StandardError();
  }
  const Screenshot later = screen_.Capture();
  int changed = 0;
  for (std::size_t index = 0; index < first.Pixels.size(); ++index) {
    const Rgb& a = first.Pixels[index];
    const Rgb& b = later.Pixels[index];
    changed += (a.Red != b.Red || a.Green != b.Green || a.Blue != b.Blue) ? 1 : 0;
  }
  EXPECT_GT(changed, 0) << "the flakes did not move";
  EXPECT_EQ(StandardError(), "");
  EndWithAKey();
}

TEST_F(SaverTest, AnyKeyEndsTheSaverWithinASecond) {
  for (const char* key : {"a", "shift", "Escape"}) {
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCommand(std::string("xdotool key ") + key), 0);
    EXPECT_EQ(saver_->WaitForExit(1s), 0) << key;
    std::cout << key << " ended the saver after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count()
              << " ms\n";
    EXPECT_EQ(StandardError(), "");
  }
}

TEST_F(SaverTest, PointerMovementEndsTheSaver) {
  Start({});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  ASSERT_EQ(RunCommand("xdotool mousemove_relative 3 2"), 0);
  EXPECT_EQ(saver_->WaitForExit(1s), 0);
}

TEST_F(SaverTest, ButtonsAndWheelWithoutMovementDoNotEndTheSaver) {
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  for (const char* click : {"click 1", "click 3", "click 2", "click 4", "click 5"}) {
    ASSERT_EQ(RunCommand(std::string("xdotool ") + click), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(saver_->IsRunning()) << click << " ended the saver";
  }
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(saver_->IsRunning());
  EndWithAKey();
}

TEST_F(SaverTest, SwitchesThatOpenNothingEndAtOnceWithoutAWindow) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/a"}, {"/p"}, {"/p", "1234"}, {"/a:5678"}}) {
    Start(arguments);
    EXPECT_EQ(saver_->WaitForExit(10s), 0) << arguments.front();
    EXPECT_EQ(screen_.WindowsCreatedSince(), 0) << arguments.front();
    EXPECT_EQ(StandardError(), "") << arguments.front();
  }
}

TEST_F(SaverTest, SwitchesAreCaseSensitiveSoACapitalCRunsTheSaver) {
  for (const char* switchText : {"/C", "/S", "/"}) {
    Start({switchText});
    ASSERT_TRUE(WaitForFrame()) << switchText << ": " << StandardError();
    EndWithAKey();
  }
}

TEST_F(SaverTest, AClosedWindowOrATerminationEndsTheSaverCleanly) {
  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"close request",
       [this] {
         for (const test_support::XWindowId window : screen_.Windows().MappedTopLevels()) {
           screen_.Windows().RequestClose(window);
         }
       }},
      {"SIGTERM", [this] { saver_->Signal(SIGTERM); }},
      {"SIGINT", [this] { saver_->Signal(SIGINT); }},
  };
  for (const Ending& ending : endings) {
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << ending.name << ": " << StandardError();
    ending.end();
    EXPECT_EQ(saver_->WaitForExit(5s), 0) << ending.name;
  }
}

TEST_F(SaverTest, AMissingFlakePictureShowsOneBoxAndEndsAfterOkWithoutAFrame) {
  const fs::path lonely = folder_ / "lonely";
  fs::create_directories(lonely);
  fs::copy_file(kExecutable, lonely / "vintrel");
  fs::copy_file(kExecutable.parent_path() / "vintrel.bmp", lonely / "vintrel.bmp");
  fs::permissions(lonely / "vintrel", fs::perms::owner_all);
  Start({"/s"}, lonely / "vintrel");

  std::optional<test_support::XWindowId> box;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!(box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel")) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(saver_->IsRunning()) << StandardError();
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();

  const std::string line = StandardError();
  EXPECT_EQ(line.rfind("Error Number Returned: -", 0), 0U) << line;
  EXPECT_NE(line.find(" Error Message: "), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  const FrameContents behindTheBox = Classify(screen_.Capture(), backdrop_);
  EXPECT_LT(behindTheBox.Backdrop, behindTheBox.BackdropPixels() / 20) << "a frame was drawn";

  // Return in the box, again should a press come before the box can take
  // it on a busy machine.
  std::optional<int> exitCode;
  for (int attempt = 0; attempt < 20 && !exitCode; ++attempt) {
    RunCommand("xdotool windowfocus " + std::to_string(*box) + " key Return");
    exitCode = saver_->WaitForExit(500ms);
  }
  EXPECT_EQ(exitCode, kExitSetUpFailed) << "a failed set-up is no success";
  EXPECT_EQ(StandardError(), line) << "a second box";
}

struct ScreenshotCase {
  const char* name;
  const char* storedCount;  // nullptr: nothing stored
  int minimumWhite;
  int maximumWhite;
};

class SaverScreenshotTest : public SaverTest, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(SaverScreenshotTest, BandsBackdropAndFlakes) {
  const ScreenshotCase& c = GetParam();
  if (c.storedCount != nullptr) {
    StoreFlakeCount(c.storedCount);
  }
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  shot_.SavePng(kOutputDir / (std::string("saver-screenshot-") + c.name + ".png"));

  // The bands are black where no flake crosses them.
  EXPECT_EQ(contents_.BandOther, 0);
  EXPECT_GT(contents_.BandBlack, contents_.BandPixels() * 9 / 10);
  // Everything else is the backdrop, or a white flake over it.
  EXPECT_LT(contents_.Other, contents_.BackdropPixels() / 200) << contents_.Other << " stray pixels";
  EXPECT_GE(contents_.White + contents_.BandWhite, c.minimumWhite);
  EXPECT_LE(contents_.White + contents_.BandWhite, c.maximumWhite);
  EndWithAKey();
}

// A flake is at most 4 x 4 white pixels.
INSTANTIATE_TEST_SUITE_P(FlakeCounts, SaverScreenshotTest,
                         testing::Values(ScreenshotCase{"default", nullptr, 100, 1600},
                                         ScreenshotCase{"none", "0", 0, 0},
                                         ScreenshotCase{"thousand", "1000", 1600, 16000}),
                         [](const testing::TestParamInfo<ScreenshotCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::e2e
