// How the command line and $XSCREENSAVER_WINDOW decide between a hosted run
// and a standalone one, and what a hosted run is given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/hosting/hack_options.h"

namespace vintrel::linux_backend {
namespace {

using Kind = HostWindow::Kind;

// One command line with the result it must give. Rows with hosted false stop there, since a
// standalone run has no window or flake count to compare; the later fields keep their defaults.
struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  // An empty text counts like an unset variable: {"/s"} with "" stays standalone, while "none"
  // makes the run hosted with an unusable window.
  const char* environment;  // $XSCREENSAVER_WINDOW; nullptr: unset
  bool hosted;
  Kind kind = Kind::Root;
  // Stays 0 for Root and Unusable rows too, so a refused text such as "0x42z" must not leave the
  // 0x42 read so far behind.
  std::uint32_t id = 0;
  // nullopt means no --flakes was given; an empty string means it came last with no value after
  // it. The two must stay distinct.
  std::optional<std::string> flakeCount = std::nullopt;
};

class HostedOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(HostedOptionsTest, DecidesTheWindowAndTheFlakeCount) {
  const OptionsCase& c = GetParam();
  // The table fixes the order of precedence: --window-id wins over $XSCREENSAVER_WINDOW, which
  // wins over --root. With "--window-id 0x42" and 0x600008 in the environment, the id is 0x42.
  const std::optional<HostedOptions> options = ParseHostedOptions(c.arguments, c.environment);
  // ASSERT rather than EXPECT: a mismatch ends the case here, before an empty optional could be
  // dereferenced below.
  ASSERT_EQ(options.has_value(), c.hosted);
  if (!options) {
    return;
  }
  EXPECT_EQ(options->window.kind, c.kind);
  EXPECT_EQ(options->window.id, c.id);
  // Compared as text, not as a number: " 2.5" keeps its leading space and "-3" its sign, because
  // conversion happens later.
  EXPECT_EQ(options->flakeCount, c.flakeCount);
}

// Each row's name becomes part of its test's name, so it must be unique and hold only letters,
// digits and underscores. The ids are bounded at both ends: 0 is refused, and so is 0x100000000,
// one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostedOptionsTest,
    testing::Values(
        OptionsCase{"nothing", {}, nullptr, false},
        OptionsCase{"switchOnly", {"/s"}, nullptr, false},
        OptionsCase{"setupSwitch", {"/c"}, nullptr, false},
        OptionsCase{"emptyEnvironment", {"/s"}, "", false},
        // Standalone, --flakes stands in for nothing: the stored setting holds.
        OptionsCase{"flakesAlone", {"--flakes", "5"}, nullptr, false},
        OptionsCase{"windowAndFpsAlone", {"-window", "--fps"}, nullptr, false},
        OptionsCase{"rootOneDash", {"-root"}, nullptr, true, Kind::Root},
        OptionsCase{"rootTwoDashes", {"--root"}, nullptr, true, Kind::Root},
        OptionsCase{"rootTakesTheHostsWindow", {"--root"}, "0x600008", true, Kind::Id, 0x600008},
        OptionsCase{"environmentAlone", {}, "0x600008", true, Kind::Id, 0x600008},
        OptionsCase{"environmentDecimal", {}, "6291464", true, Kind::Id, 6291464},
        OptionsCase{"windowIdHex", {"/s", "--window-id", "0x600E22"}, nullptr, true, Kind::Id, 0x600E22},
        OptionsCase{"windowIdUpperHex", {"-window-id", "0X1A"}, nullptr, true, Kind::Id, 0x1A},
        OptionsCase{"windowIdDecimal", {"-window-id", "4194313"}, nullptr, true, Kind::Id, 4194313},
        OptionsCase{"windowIdBeforeEnvironment", {"--window-id", "0x42"}, "0x600008", true, Kind::Id, 0x42},
        OptionsCase{"windowIdBeforeRoot", {"--root", "--window-id", "0x42"}, nullptr, true, Kind::Id, 0x42},
        OptionsCase{"flakesHosted", {"--root", "--flakes", "250"}, nullptr, true, Kind::Root, 0, "250"},
        OptionsCase{"flakesOneDash", {"-flakes", "7", "-root"}, nullptr, true, Kind::Root, 0, "7"},
        // The text goes to the same conversion a stored text does.
        OptionsCase{"flakesTextAsGiven", {"--root", "--flakes", " 2.5"}, nullptr, true, Kind::Root, 0, " 2.5"},
        OptionsCase{"flakesNegativeAsGiven", {"--root", "--flakes", "-3"}, nullptr, true, Kind::Root, 0, "-3"},
        OptionsCase{"flakesWithoutValue", {"--root", "--flakes"}, nullptr, true, Kind::Root, 0, ""},
        OptionsCase{"lastFlakesCounts", {"--root", "--flakes", "1", "--flakes", "2"}, nullptr, true, Kind::Root, 0,
                    "2"},
        OptionsCase{"otherHackOptionsIgnored", {"-root", "-window", "--fps", "--delay", "20000", "-mono"}, nullptr,
                    true, Kind::Root},
        OptionsCase{"windowIdWithoutValue", {"--window-id"}, nullptr, true, Kind::Unusable},
        OptionsCase{"windowIdNotANumber", {"--window-id", "preview"}, nullptr, true, Kind::Unusable},
        OptionsCase{"windowIdZero", {"--window-id", "0"}, nullptr, true, Kind::Unusable},
        OptionsCase{"windowIdTrailingText", {"--window-id", "0x42z"}, nullptr, true, Kind::Unusable},
        OptionsCase{"windowIdTooLarge", {"--window-id", "0x100000000"}, nullptr, true, Kind::Unusable},
        OptionsCase{"windowIdNegative", {"--window-id", "-5"}, nullptr, true, Kind::Unusable},
        OptionsCase{"environmentNotAWindow", {"/s"}, "none", true, Kind::Unusable}),
    [](const testing::TestParamInfo<OptionsCase>& testCase) { return testCase.param.name; });

// A window that can't be used still makes the run hosted, and the text that named it is kept
// together with its source.
TEST(HostWindowTest, AnUnusableWindowSaysWhatNamedIt) {
  const std::vector<std::string> arguments{"--window-id", "preview"};
  const std::optional<HostedOptions> options = ParseHostedOptions(arguments, nullptr);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->window.given, "--window-id \"preview\"");
  // With no arguments the variable alone names the window, so its own name takes the option's
  // place in front of the quoted text.
  EXPECT_EQ(ParseHostedOptions(std::vector<std::string>{}, "x")->window.given, "$XSCREENSAVER_WINDOW \"x\"");
}

}  // namespace
}  // namespace vintrel::linux_backend
