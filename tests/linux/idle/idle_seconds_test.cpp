// The idle time as `vintrel --idle` takes it: whole seconds from 1 to a day,
// and each refusal says why.

#include "platform/linux/idle/idle_seconds.h"

#include <gtest/gtest.h>

namespace vintrel::linux_backend::idle {
namespace {

TEST(IdleSecondsTest, TakesWholeSecondsFromOneToADay) {
  // 1 and 86400 (24 * 60 * 60) are the two ends of the range and both count as inside. The
  // zero-padded texts show that the value is limited, not the number of digits.
  const std::pair<const char*, long long> cases[] = {
      {"1", 1}, {"600", 600}, {"86400", 86400}, {"0007", 7}, {"00000000000000000000000060", 60}};
  for (const auto& [text, seconds] : cases) {
    const IdleSeconds parsed = ParseIdleSeconds(text);
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.seconds) << text << ": " << parsed.refusal;
    EXPECT_EQ(parsed.seconds->count(), seconds) << text;
  }
}

TEST(IdleSecondsTest, RefusesWhatIsNoIdleTimeSayingWhy) {
  // 86401 is the first value too large. The 23-digit number doesn't fit in 64 bits, yet must be
  // refused as beyond a day and not as malformed.
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty"},
      {"0", "no time"},
      {"000", "no time"},
      {"-5", "not a whole number"},
      {"+5", "not a whole number"},
      {"1.5", "not a whole number"},
      {"abc", "not a whole number"},
      {" 60", "not a whole number"},
      {"60s", "not a whole number"},
      {"86401", "beyond a day"},
      {"99999999999999999999999", "beyond a day"},
  };
  for (const auto& [text, why] : cases) {
    const IdleSeconds parsed = ParseIdleSeconds(text);
    EXPECT_FALSE(parsed.seconds) << '"' << text << '"';
    // Looks for a fragment only, so the wording around it can change freely.
    EXPECT_NE(parsed.refusal.find(why), std::string::npos) << '"' << text << "\": " << parsed.refusal;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend::idle
