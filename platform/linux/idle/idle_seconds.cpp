#include "platform/linux/idle/idle_seconds.h"

#include <algorithm>

namespace vintrel::linux_backend::idle {

IdleSeconds ParseIdleSeconds(std::string_view text) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (text.empty()) {
    return {std::nullopt, "the idle time is empty: give it in seconds, 1 to 86400"};
  }
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {std::nullopt, "the idle time " + quoted + " is not a whole number of seconds, 1 to 86400"};
  }
  // Leading zeros are a number all the same; a long text is beyond a day
  // without being read, so nothing overflows.
  const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  long long seconds = 0;
  for (const char digit : digits.substr(0, 12)) {
    seconds = seconds * 10 + (digit - '0');
  }
  if (seconds == 0) {
    return {std::nullopt, "the idle time " + quoted + " is no time: give it in seconds, 1 to 86400"};
  }
  if (digits.size() > 12 || seconds > kLongestIdleTime.count()) {
    return {std::nullopt, "the idle time " + quoted + " is beyond a day: give it in seconds, 1 to 86400"};
  }
  return {std::chrono::seconds(seconds), {}};
}

}  // namespace vintrel::linux_backend::idle
