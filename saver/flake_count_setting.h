#pragma once
// The one per-user setting: how many snowflakes a saver run shows. The saver
// reads it; the setup dialog writes it as typed.

#include <cstdint>
#include <string_view>

namespace vintrel {

inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kFlakeCountKey = "Number of Snowflakes";
inline constexpr std::int16_t kDefaultFlakeCount = 100;
inline constexpr std::int16_t kMaxFlakeCount = 32767;

// The flake count a run uses for the stored text. The dialog stores whatever
// was typed, so the run must cope with anything: a number is rounded half to
// even and held to 0..32767; text that is no number, the empty text
// included, gives the default.
std::int16_t FlakeCountFromSetting(std::string_view storedText);

}  // namespace vintrel
