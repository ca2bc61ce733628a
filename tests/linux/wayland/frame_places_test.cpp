/*
 * Checks two steps of placing frames on a surface. FramePlaces splits the surface into one
 * rectangle per output when its size is that of the whole layout, and otherwise gives one
 * rectangle over all of it. ToBufferPixels then scales a logical rectangle to buffer pixels, with
 * the scale given in 120ths.
 */
#include "platform/linux/wayland/frame_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintrel::linux_backend::wayland {
namespace {

// Places are relative to the layout's top left corner, not to the origin. With outputs at (-1920,
// 100) and (0, 0) that corner is (-1920, 0), so they move to (0, 100) and (1920, 0), and the
// layout is 3200 by 1180.
TEST(FramePlacesTest, ASurfaceOfTheLayoutsSizeShowsAFrameOnEachOutputsPart) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<ScreenRect> outputs;
    std::vector<ScreenRect> places;
  };
  const std::vector<ScreenRect> sideBySide = {{0, 0, 1280, 720}, {1280, 0, 1280, 720}};
  const Case cases[] = {
      {"its output's size: one frame", 1280, 720, sideBySide, {{0, 0, 1280, 720}}},
      {"the layout's size (cage's extended mode): a frame each",
       2560,
       720,
       sideBySide,
       {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
      {"a layout that starts off the origin, outputs of two sizes",
       3200,
       1180,
       {{-1920, 100, 1920, 1080}, {0, 0, 1280, 720}},
       {{0, 100, 1920, 1080}, {1920, 0, 1280, 720}}},
      {"stacked",
       1280,
       1440,
       {{0, 0, 1280, 720}, {0, 720, 1280, 720}},
       {{0, 0, 1280, 720}, {0, 720, 1280, 720}}},
      {"another size: one frame over it, as a window of that size",
       1000,
       700,
       sideBySide,
       {{0, 0, 1000, 700}}},
      {"one output: one frame", 1280, 720, {{0, 0, 1280, 720}}, {{0, 0, 1280, 720}}},
      {"an output not yet described is left out",
       1280,
       720,
       {{0, 0, 1280, 720}, {0, 0, 0, 0}},
       {{0, 0, 1280, 720}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FramePlaces(c.width, c.height, c.outputs), c.places) << c.what;
  }
}

// The edges are rounded, not the width. At 150, which is 1.25, a rectangle from 1 to 4 has edges
// 1.25 and 5, so it starts at 1 and is 4 wide.
TEST(FramePlacesTest, BufferPixelsRoundEachEdgeSoNeighboursShareThem) {
  struct Case {
    const char* what;
    ScreenRect logical;
    int scale120;
    ScreenRect pixels;
  };
  const Case cases[] = {
      {"scale 1", {160, 0, 960, 720}, 120, {160, 0, 960, 720}},
      {"scale 2", {3, 5, 7, 9}, 240, {6, 10, 14, 18}},
      {"KDE's 1.5: a 1280 x 720 surface is the output's 1920 x 1080",
       {0, 0, 1280, 720},
       180,
       {0, 0, 1920, 1080}},
      {"1.25: edges rounded, half up", {1, 1, 3, 3}, 150, {1, 1, 4, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBufferPixels(c.logical, c.scale120), c.pixels) << c.what;
  }
  // Two neighbours at 1.25: the second starts where the first ends.
  const ScreenRect left = ToBufferPixels({0, 0, 3, 1}, 150), right = ToBufferPixels({3, 0, 3, 1}, 150);
  // The shared edge 3 scales to 3.75 and rounds to 4 for both, so no column is left bare or drawn
  // twice.
  EXPECT_EQ(left.X + left.Width, right.X);
}

}  // namespace
}  // namespace vintrel::linux_backend::wayland
