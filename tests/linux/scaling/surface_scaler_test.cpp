/*
 * Compares the scaler's drawings of a 640x480 frame with pixels worked out here by a plain
 * formula, or with a second drawing made another way. A pattern frame is drawn whole, by its
 * changed rectangles or as a part of a window, and the targets are compared pixel by pixel. The
 * formula test vouches for Draw; the tests of changes, parts and 16-bit targets then take a Draw
 * as their measure.
 */
#include "platform/linux/scaling/surface_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vintrel::linux_backend {
namespace {

using software_device::Frame;

// The top byte stays 0, so no drawn pixel can equal the 0xDEADBEEF that marks untouched ones.
std::uint32_t Xrgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return (std::uint32_t{red} << 16U) | (std::uint32_t{green} << 8U) | blue;
}

// Every frame pixel different from its neighbours, so a pixel taken from
// the wrong place shows.
Frame PatternFrame() {
  Frame frame;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      frame.Pixels[static_cast<std::size_t>(y * Frame::kWidth + x)] =
          static_cast<std::uint16_t>((x * 37 + y * 1031) & 0xFFFF);
    }
  }
  return frame;
}

// Takes the pixel apart as 5 bits red, 6 green and 5 blue. It uses the scaler's own widening,
// which is why the next test holds that to fixed numbers.
std::uint32_t Expected(std::uint16_t pixel) {
  return Xrgb(SurfaceScaler::Widen5(pixel >> 11U), SurfaceScaler::Widen6((pixel >> 5U) & 0x3FU),
              SurfaceScaler::Widen5(pixel & 0x1FU));
}

// A bare shift would turn 31 into 248 and leave white grey. The middle values are the nearest
// ones: 16 * 255 / 31 is 131.6, so 132, and 32 * 255 / 63 is 129.5, so 130.
TEST(SurfaceScalerTest, WideningKeepsBlackAndWhiteExact) {
  EXPECT_EQ(SurfaceScaler::Widen5(0), 0);
  EXPECT_EQ(SurfaceScaler::Widen5(31), 255);
  EXPECT_EQ(SurfaceScaler::Widen5(16), 132);
  EXPECT_EQ(SurfaceScaler::Widen6(0), 0);
  EXPECT_EQ(SurfaceScaler::Widen6(63), 255);
  EXPECT_EQ(SurfaceScaler::Widen6(32), 130);
}

struct ScaleCase {
  const char* name;
  int width;
  int height;
  ScreenRect picture;
};

class SurfaceScalerScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(SurfaceScalerScaleTest, EachPixelTakesTheFramePixelUnderItsCentreWithBlackBars) {
  const ScaleCase& c = GetParam();
  const Frame frame = PatternFrame();
  constexpr int kPadding = 4;  // pixels past each row's end belong to nobody
  const int pitchPixels = c.width + kPadding;
  std::vector<std::uint32_t> target(static_cast<std::size_t>(pitchPixels * c.height), 0xDEADBEEFU);
  SurfaceScaler scaler(Xrgb);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the maps
    scaler.Draw(frame, target.data(), c.width, c.height, pitchPixels * 4);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < pitchPixels; ++x) {
        const std::uint32_t actual = target[static_cast<std::size_t>(y * pitchPixels + x)];
        std::uint32_t expected = 0;
        if (x >= c.width) {
          expected = 0xDEADBEEFU;
        } else if (x >= c.picture.X && x < c.picture.X + c.picture.Width && y >= c.picture.Y &&
                   y < c.picture.Y + c.picture.Height) {
          // The centre of pixel x lies at x + 1/2; doubling both sides keeps the sum in integers.
          // On a picture 320 wide, pixel 0 takes 1 * 640 / 640 = column 1; on one 1280 wide,
          // pixels 0 and 1 both take column 0 and pixel 2 takes 5 * 640 / 2560 = 1.
          const int sourceX = (2 * (x - c.picture.X) + 1) * Frame::kWidth / (2 * c.picture.Width);
          const int sourceY = (2 * (y - c.picture.Y) + 1) * Frame::kHeight / (2 * c.picture.Height);
          expected = Expected(frame.Pixels[static_cast<std::size_t>(sourceY * Frame::kWidth + sourceX)]);
        }
        ASSERT_EQ(actual, expected) << "at " << x << ", " << y << " in pass " << pass;
      }
    }
    // The padding gets its mark back and the visible columns another colour, so the second pass
    // must paint the bars again too and still leave the padding alone.
    std::fill(target.begin(), target.end(), 0xDEADBEEFU);  // stale content must not survive
    for (int y = 0; y < c.height; ++y) {
      std::fill_n(target.begin() + y * pitchPixels, c.width, 0x00FF00FFU);
    }
  }
}

TEST_P(SurfaceScalerScaleTest, RedrawingTheChangedRectanglesGivesTheWholeDrawing) {
  const ScaleCase& c = GetParam();
  const int pitch = c.width * 4;
  const auto size = static_cast<std::size_t>(c.width * c.height);
  Frame frame = PatternFrame();
  SurfaceScaler scaler(Xrgb);
  std::vector<std::uint32_t> patched(size), whole(size);
  // DrawChanged only adds to what the target holds, so patched starts from a whole drawing of the
  // same size.
  scaler.Draw(frame, patched.data(), c.width, c.height, pitch);
  // A fixed seed, and % instead of a library distribution, give the same rectangles on every run.
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    // Small and large rectangles, some over the frame's edges or empty.
    std::vector<software_device::FrameRect> changed;
    for (int k = 0; k < 30; ++k) {
      // x runs from -10 to 649 and y from -10 to 489, so some rectangles hang over an edge or lie
      // outside the frame; a width or height of 0 makes an empty one.
      const int x = static_cast<int>(random() % 660) - 10, y = static_cast<int>(random() % 500) - 10;
      const int w = static_cast<int>(random() % (k % 5 == 0 ? 200 : 9)), h = static_cast<int>(random() % 9);
      changed.push_back({x, y, x + w, y + h});
      // Only the writing is clipped to the frame here; the rectangle was handed over as it is, so
      // the scaler has to clip it itself.
      for (int yy = std::max(y, 0); yy < std::min(y + h, Frame::kHeight); ++yy) {
        for (int xx = std::max(x, 0); xx < std::min(x + w, Frame::kWidth); ++xx) {
          frame.Pixels[static_cast<std::size_t>(yy * Frame::kWidth + xx)] = static_cast<std::uint16_t>(random());
        }
      }
    }
    std::vector<ScreenRect> drawn;
    const std::vector<std::uint32_t> before = patched;
    scaler.DrawChanged(frame, patched.data(), c.width, c.height, pitch, changed, drawn);
    scaler.Draw(frame, whole.data(), c.width, c.height, pitch);
    ASSERT_EQ(patched, whole) << "round " << round;
    // What was told as drawn covers every target pixel that changed.
    std::vector<bool> covered(size);
    for (const ScreenRect& r : drawn) {
      ASSERT_TRUE(r.X >= 0 && r.Y >= 0 && r.Width > 0 && r.Height > 0 && r.X + r.Width <= c.width &&
                  r.Y + r.Height <= c.height);
      for (int y = r.Y; y < r.Y + r.Height; ++y)
        for (int x = r.X; x < r.X + r.Width; ++x) covered[static_cast<std::size_t>(y * c.width + x)] = true;
    }
    // Drawn may cover pixels that stayed the same, but not miss one that changed: a caller that
    // copies just these rectangles to the screen would leave it stale.
    for (std::size_t i = 0; i < size; ++i) {
      if (before[i] != patched[i]) {
        ASSERT_TRUE(covered[i]) << "pixel " << i % static_cast<std::size_t>(c.width) << ", "
                                << i / static_cast<std::size_t>(c.width);
      }
    }
  }
}

TEST(SurfaceScalerTest, ChangesOnATargetOfAnotherSizeDrawItWhole) {
  const Frame frame = PatternFrame();
  SurfaceScaler scaler(Xrgb);
  std::vector<std::uint32_t> small(320 * 240), large(1280 * 1024, 0xDEADBEEFU), expected(1280 * 1024);
  scaler.Draw(frame, small.data(), 320, 240, 320 * 4);
  std::vector<ScreenRect> drawn;
  // One frame pixel is named as changed, yet the target has another size than the drawing before,
  // so its old content is worth nothing and all of it, bars included, must be drawn and reported.
  const software_device::FrameRect one{10, 10, 11, 11};
  scaler.DrawChanged(frame, large.data(), 1280, 1024, 1280 * 4, std::span(&one, 1), drawn);
  scaler.Draw(frame, expected.data(), 1280, 1024, 1280 * 4);
  EXPECT_EQ(large, expected);
  EXPECT_EQ(drawn, (std::vector<ScreenRect>{{0, 0, 1280, 1024}}));
}

// The part of a large window that can be seen, drawn alone: the same
// pixels as that part of the whole window, whole and by its changes.
TEST(SurfaceScalerTest, APartOfTheTargetHoldsWhatThatPartOfTheWholeDrawingHolds) {
  // In the 2000x700 window the picture is 933 wide and starts at (2000 - 933) / 2 = 533, so a view
  // of columns 0 to 699 holds both bar and picture. At 1333x999 it is 1332 wide, which leaves a
  // bar of one column at the right edge of the view.
  const struct {
    const char* name;
    int width, height;
    ScreenRect view;
  } cases[] = {
      {"the middle of a window", 1500, 1000, {300, 200, 640, 400}},
      {"over a bar and the picture", 2000, 700, {0, 0, 700, 700}},
      {"a right and bottom part", 1333, 999, {1000, 800, 333, 199}},
      {"a view larger than the window is cut to it", 800, 600, {-50, -50, 2000, 2000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame = PatternFrame();
    SurfaceScaler whole(Xrgb), part(Xrgb);
    std::vector<std::uint32_t> all(static_cast<std::size_t>(c.width * c.height));
    // The view cut to the window, as the scaler must cut it: -50 to 1950 in a window 800 wide
    // becomes 0 to 800.
    const int x0 = std::max(c.view.X, 0), y0 = std::max(c.view.Y, 0);
    const int w = std::min(c.view.X + c.view.Width, c.width) - x0, h = std::min(c.view.Y + c.view.Height, c.height) - y0;
    std::vector<std::uint32_t> held(static_cast<std::size_t>(w * h));
    // held starts at its own origin, so its pixel (0, 0) is the window's (x0, y0). A failed ASSERT
    // leaves the lambda, not the test.
    const auto compare = [&] {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(held[static_cast<std::size_t>(y * w + x)], all[static_cast<std::size_t>((y0 + y) * c.width + x0 + x)])
              << x0 + x << ", " << y0 + y;
    };
    whole.Draw(frame, all.data(), c.width, c.height, c.width * 4);
    // Width and height are the whole window's, since they set the scale and the bars; the pitch is
    // that of the smaller buffer.
    part.Draw(frame, held.data(), c.width, c.height, w * 4, c.view);
    compare();
    std::vector<software_device::FrameRect> changed{{0, 0, 640, 3}, {300, 200, 340, 260}, {630, 470, 640, 480}};
    // The XOR changes every pixel it meets, and as the three rectangles don't overlap, none is
    // changed back.
    for (const auto& r : changed)
      for (int y = r.Y0; y < r.Y1; ++y)
        for (int x = r.X0; x < r.X1; ++x) frame.Pixels[static_cast<std::size_t>(y * Frame::kWidth + x)] ^= 0x5A5AU;
    std::vector<ScreenRect> drawn;
    part.DrawChanged(frame, held.data(), c.width, c.height, w * 4, c.view, changed, drawn);
    whole.Draw(frame, all.data(), c.width, c.height, c.width * 4);
    compare();
    // The rectangles come back in window coordinates, not counted from the part's corner.
    for (const ScreenRect& r : drawn) {
      EXPECT_TRUE(r.X >= x0 && r.Y >= y0 && r.X + r.Width <= x0 + w && r.Y + r.Height <= y0 + h) << "outside the part";
    }
  }
}

// 16-bit pixels (a 15- or 16-bit screen) are the 32-bit ones, narrowed.
TEST(SurfaceScalerTest, SixteenBitPixelsHoldWhatTheMapGives) {
  const auto rgb565 = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(((r >> 3U) << 11U) | ((g >> 2U) << 5U) | (b >> 3U));
  };
  const Frame frame = PatternFrame();
  // The same map at 4 and at 2 bytes a pixel. The odd width makes a narrow row 2002 bytes, no
  // multiple of 4.
  SurfaceScaler wide(rgb565, 4), narrow(rgb565, 2);
  std::vector<std::uint32_t> expected(1001 * 333);
  std::vector<std::uint16_t> got(1001 * 333);
  wide.Draw(frame, expected.data(), 1001, 333, 1001 * 4);
  narrow.Draw(frame, got.data(), 1001, 333, 1001 * 2);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Screens, SurfaceScalerScaleTest,
                         testing::Values(ScaleCase{"SameSize", 640, 480, {0, 0, 640, 480}},
                                         ScaleCase{"TwiceWithBarsAboveAndBelow", 1280, 1024, {0, 32, 1280, 960}},
                                         ScaleCase{"WideScreen", 1920, 1080, {240, 0, 1440, 1080}},
                                         ScaleCase{"Smaller", 320, 240, {0, 0, 320, 240}},
                                         ScaleCase{"OddSize", 1001, 333, {278, 0, 444, 333}}),
                         [](const testing::TestParamInfo<ScaleCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::linux_backend
