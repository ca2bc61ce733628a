#pragma once
// The idle time the watcher is given (vintrel --idle SECONDS): a whole
// number of seconds, at least one and at most a day, written in decimal
// digits alone. Anything else is refused with the reason, before anything is
// opened.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel::linux_backend::idle {

inline constexpr std::chrono::seconds kLongestIdleTime{24 * 60 * 60};

struct IdleSeconds {
  std::optional<std::chrono::seconds> seconds;
  std::string refusal;  // why there are none, for a message
};

IdleSeconds ParseIdleSeconds(std::string_view text);

}  // namespace vintrel::linux_backend::idle
