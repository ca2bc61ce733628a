#pragma once
// What the tests of the real vintrel share: a folder of the test's own (the
// settings under it, the saver's standard error in it), the shipped
// backdrop, the screen, the saver's process, and waiting for its frame.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "tests/support/frame_on_screen.h"
#include "tests/support/saver_process.h"
#include "tests/support/x_screen.h"

namespace vintrel::e2e {

class SaverFixture : public testing::Test {
 protected:
  explicit SaverFixture(std::filesystem::path executable) : executable_(std::move(executable)) {}

  void SetUp() override;
  void TearDown() override;

  // The settings folder and home of the test's own, and `more`.
  [[nodiscard]] std::map<std::string, std::string> Environment(std::map<std::string, std::string> more = {}) const;
  // Writes the stored flake count as the setup dialog would.
  void StoreFlakeCount(const std::string& text) const;
  [[nodiscard]] std::string StandardError() const;
  [[nodiscard]] std::filesystem::path StandardErrorFile() const { return folder_ / "stderr.txt"; }

  // True once the 640 x 480 frame shows at x, y of the screen, scaled up by
  // `factor`: the backdrop over nearly all of its area. False once the
  // saver has ended or the time is up.
  bool WaitForFrame(int x = 0, int y = 0, int factor = 1,
                    std::chrono::seconds timeout = std::chrono::seconds(20));

  const std::filesystem::path executable_;
  std::filesystem::path folder_;
  Picture backdrop_;
  XScreen screen_;
  std::unique_ptr<SaverProcess> saver_;
  Screenshot shot_;
  FrameContents contents_;
};

}  // namespace vintrel::e2e
