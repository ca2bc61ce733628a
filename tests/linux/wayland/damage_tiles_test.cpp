/*
 * Runs a table of drawn rectangles through DamageTiles for a 100 by 50 target with 32-pixel tiles
 * and compares the whole list, so the order of the runs counts too.
 */
#include "platform/linux/wayland/damage_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintrel::linux_backend {
namespace {

TEST(DamageTilesTest, RedrawnRectanglesBecomeRunsOfTheTilesTheyTouch) {
  struct Case {
    const char* what;
    std::vector<ScreenRect> drawn;
    std::vector<ScreenRect> damage;
  };
  const Case cases[] = {
      {"nothing redrawn", {}, {}},
      {"one pixel: its tile", {{33, 1, 1, 1}}, {{32, 0, 32, 32}}},
      {"two flakes in neighbouring tiles: one run", {{10, 10, 4, 4}, {40, 12, 4, 4}}, {{0, 0, 64, 32}}},
      {"one across a tile corner: four tiles, two runs", {{30, 30, 4, 4}}, {{0, 0, 64, 32}, {0, 32, 64, 18}}},
      {"tiles apart: a run each", {{0, 0, 2, 2}, {70, 0, 2, 2}}, {{0, 0, 32, 32}, {64, 0, 32, 32}}},
      {"at the target's edge: the last tiles cut there", {{95, 45, 5, 5}}, {{64, 32, 36, 18}}},
      {"outside the target: left out", {{-10, -10, 5, 5}, {100, 0, 5, 5}, {0, 50, 5, 5}}, {}},
      {"the whole target", {{0, 0, 100, 50}}, {{0, 0, 100, 32}, {0, 32, 100, 18}}},
  };
  for (const Case& c : cases) {
    // The edge case traced: x 95 to 100 touches the tiles starting at 64 and 96, y 45 to 50 the
    // row starting at 32. The run would reach 128 by 64, and cut to the target it is 36 wide and
    // 18 high.
    EXPECT_EQ(DamageTiles(c.drawn, 100, 50, 32), c.damage) << c.what;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
