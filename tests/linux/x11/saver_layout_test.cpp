// The standalone saver's window over the monitors of the screen, where in it
// each monitor shows the frame, and the monitors at its edges.

#include <gtest/gtest.h>

#include "platform/linux/x11/saver_layout.h"

namespace vintrel::linux_backend {
namespace {

struct LayoutCase {
  const char* name;
  std::vector<ScreenRect> monitors;
  SaverLayout expected;
};

class SaverLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(SaverLayoutTest, CoversEveryMonitorAndShowsTheFrameOnEach) {
  EXPECT_EQ(LayoutOver(GetParam().monitors), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, SaverLayoutTest,
    testing::Values(
        LayoutCase{"none", {}, {}},
        LayoutCase{"one", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}, {}, {0, 0, 0, 0}}},
        LayoutCase{"sideBySide",
                   {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
                   {{0, 0, 3200, 1080}, {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, {0, 0, 0, 1}}},
        LayoutCase{"rightOneListedFirst",
                   {{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}},
                   {{0, 0, 3200, 1080}, {{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}}, {0, 1, 1, 0}}},
        LayoutCase{"oneAboveTheOther",
                   {{0, 0, 640, 480}, {0, 480, 640, 480}},
                   {{0, 0, 640, 960}, {{0, 0, 640, 480}, {0, 480, 640, 480}}, {0, 1, 0, 0}}},
        // The screen's corner need not be a monitor's: places are the window's.
        LayoutCase{"notFromTheScreensCorner",
                   {{100, 200, 800, 600}, {900, 0, 800, 600}},
                   {{100, 0, 1600, 800}, {{0, 200, 800, 600}, {800, 0, 800, 600}}, {1, 0, 0, 1}}}),
    [](const testing::TestParamInfo<LayoutCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::linux_backend
