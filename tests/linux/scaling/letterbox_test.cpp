/*
 * Checks where a 640x480 frame lands on an output: as large as fits with its aspect kept, centred
 * between bars, or an all-zero rectangle when the output has no area. Each FitCase is one run of
 * the same test.
 */
#include "platform/linux/scaling/letterbox.h"

#include <gtest/gtest.h>

namespace vintrel::linux_backend {
namespace {

struct FitCase {
  const char* name;
  int outputWidth;
  int outputHeight;
  ScreenRect expected;
};

class FitKeepingAspectTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitKeepingAspectTest, PlacesTheFrame) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitKeepingAspect(640, 480, c.outputWidth, c.outputHeight), c.expected);
}

// For 1280x1024 the width allows a factor of 2 and the height 2.13; the smaller gives 1280x960,
// and the 64 rows left over split into 32 and 32. At 643 wide, 3 columns are left: 1 before the
// picture, 2 after.
INSTANTIATE_TEST_SUITE_P(
    Screens, FitKeepingAspectTest,
    testing::Values(FitCase{"SameSize", 640, 480, {0, 0, 640, 480}},
                    FitCase{"TwiceTheSize", 1280, 960, {0, 0, 1280, 960}},
                    FitCase{"TallerScreenBarsAboveAndBelow", 1280, 1024, {0, 32, 1280, 960}},
                    FitCase{"WideScreenBarsLeftAndRight", 1920, 1080, {240, 0, 1440, 1080}},
                    FitCase{"OnePixelWiderStaysFullHeight", 641, 480, {0, 0, 640, 480}},
                    FitCase{"OddBarSplitsDown", 643, 480, {1, 0, 640, 480}},
                    FitCase{"SmallerScreenShrinks", 320, 320, {0, 40, 320, 240}},
                    FitCase{"PortraitScreen", 1080, 1920, {0, 555, 1080, 810}},
                    FitCase{"HugeScreenNoOverflow", 100000000, 100000000, {0, 12500000, 100000000, 75000000}},
                    FitCase{"EmptyOutput", 0, 0, {0, 0, 0, 0}},
                    FitCase{"NegativeOutput", -5, 480, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<FitCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::linux_backend
