#include "tests/support/real_saver_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace vintrel::e2e {

namespace fs = std::filesystem;

void SaverFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "vintrel-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  fs::create_directories(folder_ / "config");
  fs::create_directories(folder_ / "home");
  backdrop_ = LoadPicture((executable_.parent_path() / "vintrel.bmp").string());
}

void SaverFixture::TearDown() {
  saver_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::map<std::string, std::string> SaverFixture::Environment(std::map<std::string, std::string> more) const {
  more["XDG_CONFIG_HOME"] = (folder_ / "config").string();
  more["HOME"] = (folder_ / "home").string();
  return more;
}

void SaverFixture::StoreFlakeCount(const std::string& text) const {
  fs::create_directories(folder_ / "config" / "vintrel");
  std::ofstream(folder_ / "config" / "vintrel" / "settings.ini") << "[Settings]\nNumber of Snowflakes=" << text
                                                                  << "\n";
}

std::string SaverFixture::StandardError() const {
  std::ifstream file(StandardErrorFile());
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool SaverFixture::WaitForFrame(int x, int y, int factor, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    shot_ = screen_.Capture();
    const Screenshot frame = factor == 1 ? Crop(shot_, x, y, 640, 480) : EveryNth(shot_, factor, 640, 480);
    contents_ = Classify(frame, backdrop_);
    if (contents_.Backdrop > contents_.BackdropPixels() * 9 / 10) {
      return true;
    }
    if (!saver_->IsRunning()) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace vintrel::e2e
