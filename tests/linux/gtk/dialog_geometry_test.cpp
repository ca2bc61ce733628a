/*
 * Checks against tables of cases how a display's resolution becomes a scale, 96 dpi being 1, and
 * how twips become pixels at that scale, 15 twips to the pixel at scale 1.
 */
#include "platform/linux/gtk/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vintrel::linux_backend {
namespace {

TEST(DialogGeometryTest, DisplayScaleIsOneWhenTheDisplayGivesNoUsableResolution) {
  const struct {
    double dotsPerInch;
    double scale;
  } cases[] = {{96.0, 1.0}, {144.0, 1.5}, {192.0, 2.0}, {-1.0, 1.0}, {0.0, 1.0}, {NAN, 1.0}, {INFINITY, 1.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DisplayScale(c.dotsPerInch), c.scale) << c.dotsPerInch << " dpi";
  }
}

// The cases sit around the halves: 7 / 15 = 0.47 gives 0 and 8 / 15 = 0.53 gives 1, while 735
// twips at 1.5 are 73.5 pixels and give 74.
TEST(DialogGeometryTest, TwipsRoundToTheNearestPixel) {
  const struct {
    std::int32_t twips;
    double scale;
    int pixels;
  } cases[] = {
      {5205, 1.0, 347}, {1110, 1.0, 74}, {0, 1.0, 0},   {7, 1.0, 0},     {8, 1.0, 1},
      {-15, 1.0, -1},   {2850, 1.5, 285}, {735, 1.5, 74}, {3150, 2.0, 420},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.scale), c.pixels) << c.twips << " twips at x" << c.scale;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
