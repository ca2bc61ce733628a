/*
 * Checks how the text stored for the number of flakes becomes a count, one table row per text,
 * naming the text in quotes when a row fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "saver/flake_count_setting.h"

namespace vintrel {
namespace {

TEST(FlakeCountFromSetting, UsesEveryStoredTextSafely) {
  // Halves round to even, and a number outside 0 to 32767 becomes the nearer end.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"100", 100},     {"0", 0},         {"1000", 1000},   {"32767", 32767}, {"2.5", 2},
      {"3.5", 4},       {" 250 ", 250},   {"1e3", 1000},    {"-5", 0},        {"-0.5", 0},
      {"99999", 32767}, {"32767.5", 32767}, {"1e400", 32767}, {"-1e400", 0},
      {"1" + std::string(400, '0') + "e-1", 32767},  // 1e399
      // No number at all: the default.
      {"", 100},        {"abc", 100},     {"12 flakes", 100}, {"   ", 100},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(FlakeCountFromSetting(text), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vintrel
