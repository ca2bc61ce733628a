/*
 * Checks the form arithmetic that needs no display: the resolution to assume, twips to pixels, and
 * the order of controls by TabIndex.
 */
#include "platform/form_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vintrel {
namespace {

// Zero, negative and non-finite readings give 96; a low but positive 1.0 is kept.
TEST(FormGeometryTest, A96DpiDisplayIsAssumedWhenTheDisplayGivesNoUsableResolution) {
  const struct {
    double reported;
    double used;
  } cases[] = {{96.0, 96.0}, {144.0, 144.0}, {1.0, 1.0}, {-1.0, 96.0}, {0.0, 96.0}, {NAN, 96.0}, {INFINITY, 96.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(UsableDotsPerInch(c.reported), c.used) << c.reported << " dpi";
  }
}

// An inch is 1440 twips, so 7 twips at 96 dpi are 0.47 pixels, giving 0, and 8 are 0.53, giving 1.
// Halves go up: 735 at 144 dpi are 73.5, giving 74.
TEST(FormGeometryTest, TwipsRoundToTheNearestPixel) {
  const struct {
    std::int32_t twips;
    double dotsPerInch;
    int pixels;
  } cases[] = {
      {5205, 96, 347}, {1110, 96, 74},  {0, 96, 0},      {7, 96, 0},       {8, 96, 1},
      {-15, 96, -1},   {-8, 96, -1},    {2850, 144, 285}, {735, 144, 74},  {3150, 192, 420},
      {1440, 120, 120}, {5205, 120, 434},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dotsPerInch), c.pixels) << c.twips << " twips at " << c.dotsPerInch << " dpi";
  }
}

// Here a and e share index 0, c and d share 2; a sort that is not stable could swap them.
TEST(FormGeometryTest, ControlsComeByTabIndexAndTiesKeepTheirOrder) {
  FormDescription form;
  for (const auto& [name, index] : {std::pair{"c", 2}, {"a", 0}, {"d", 2}, {"b", 1}, {"e", 0}}) {
    ControlDescription control;
    control.Name = name;
    control.TabIndex = index;
    form.Controls.push_back(control);
  }
  std::string order;
  for (const ControlDescription* control : ControlsInTabOrder(form)) {
    order += control->Name;
  }
  EXPECT_EQ(order, "aebcd");
}

}  // namespace
}  // namespace vintrel
