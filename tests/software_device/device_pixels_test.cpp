// Frames of the composing device, pixel by pixel, against values worked out
// by hand from the rules: pixel centres on whole coordinates, top-left fill,
// nearest texel with wrapping, texture x diffuse, source-alpha blending, and
// 8-bit channels narrowed to 5-6-5 by keeping their top bits.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace vintrel::test {
namespace {

// Opaque ARGB whose 16-bit form is exactly `pixel`.
constexpr std::uint32_t ArgbOf565(std::uint16_t pixel) {
  // Each field goes to the top bits of its channel and the bits below stay zero, so narrowing
  // drops nothing but zeros. 0x8410 splits into 16, 32 and 16 and becomes 0xFF808080.
  const std::uint32_t r = (pixel >> 11U) & 31U, g = (pixel >> 5U) & 63U, b = pixel & 31U;
  return 0xFF000000U | (r << 19U) | (g << 10U) | (b << 3U);
}

constexpr std::uint16_t kGrey = 0x8410;  // 0xFF808080 narrowed

class DevicePixels : public DeviceTest {
 protected:
  // Leaves a scene open on a grey frame, so tests can draw at once and an untouched pixel reads as
  // kGrey. TearDown ends that scene, so a test must not end it itself.
  void SetUp() override {
    ClearTo(0xFF808080U);
    device_->BeginScene();
  }
  void TearDown() override { device_->EndScene(); }
};

TEST_F(DevicePixels, ClearNarrowsTheColourAndIgnoresAlpha) {
  const struct {
    std::uint32_t Argb;
    std::uint16_t Pixel;
  } cases[] = {{0x00000000U, 0x0000}, {0xFFFFFFFFU, 0xFFFF}, {0x00FFFFFFU, 0xFFFF}, {0xFF123456U, 0x11AA},
               {0x80070307U, 0x0000}, {0xFF080408U, 0x0821}};
  // 0x123456 has 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, which pack to 0x11AA. 0x070307
  // holds the largest channels that narrow to 0, and 0x080408 the smallest that narrow to 1.
  for (const auto& c : cases) {
    ClearTo(c.Argb);
    EXPECT_EQ(At(0, 0), c.Pixel) << std::hex << c.Argb;
    EXPECT_EQ(At(639, 479), c.Pixel) << std::hex << c.Argb;
  }
}

TEST_F(DevicePixels, ClearOfRectanglesTouchesOnlyTheirPixelsOnScreen) {
  // Right and bottom edges are left out and off-screen parts are cut away: the first rectangle
  // leaves the 10 x 10 pixels in the bottom right corner, the second just column 0 of rows 0 and
  // 1.
  const std::array<D3DRECT, 2> rects{D3DRECT{630, 470, 700, 500}, D3DRECT{-5, -5, 1, 2}};
  device_->Clear(2, rects.data(), D3DCLEAR_TARGET, 0xFF000000U, 1.0F, 0);
  EXPECT_EQ(At(630, 470), 0);
  EXPECT_EQ(At(639, 479), 0);
  EXPECT_EQ(At(629, 479), kGrey);
  EXPECT_EQ(At(639, 469), kGrey);
  EXPECT_EQ(At(0, 1), 0);
  EXPECT_EQ(At(1, 0), kGrey);
  EXPECT_EQ(At(0, 2), kGrey);
}

// A 3 x 3 texture on the 4 x 4 square of a flake: which pixels are covered,
// and which texel column and row each takes.
TEST_F(DevicePixels, FlakeSquareAtFractionalPositions) {
  std::vector<std::uint32_t> texels;
  // Texel k is k times 0x0841, which adds 1, 2 and 1 to red, green and blue; up to 9 no field
  // spills into the next. The grey background equals 16 times 0x0841, so no texel can be mistaken
  // for it.
  for (std::uint16_t k = 1; k <= 9; ++k) texels.push_back(ArgbOf565(static_cast<std::uint16_t>(k * 0x0841U)));
  const auto texture = TextureOf(3, 3, texels);
  // A pixel's u times 3, rounded down, is its texel column. In the first row .25, .5 and .75 give
  // .75, 1.5 and 2.25, hence columns 0, 1 and 2. The pixel centred on the left edge is covered and
  // the one on the right edge is not.
  const struct {
    float X, Y;
    int Left, Top;                    // first covered pixel
    std::array<int, 4> Columns, Rows;  // texel of each covered column and row
  } cases[] = {
      // Corners 98..102 x 198..202: centres 98..101, u = 0, .25, .5, .75.
      {100.0F, 200.0F, 98, 198, {0, 0, 1, 2}, {0, 0, 1, 2}},
      // Corners 98.5..102.5 x 198.25..202.25: u = .125, .375, .625, .875.
      {100.5F, 200.25F, 99, 199, {0, 1, 1, 2}, {0, 1, 2, 2}},
      // Corners 3.75..7.75 (the left margin) x 473.5..477.5.
      {5.75F, 475.5F, 4, 474, {0, 0, 1, 2}, {0, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    ClearTo(0xFF808080U);
    DrawWith(texture, FlakeQuad(c.X, c.Y));
    for (int y = c.Top - 1; y <= c.Top + 4; ++y) {
      for (int x = c.Left - 1; x <= c.Left + 4; ++x) {
        const bool covered = x >= c.Left && x < c.Left + 4 && y >= c.Top && y < c.Top + 4;
        const std::uint16_t expected =
            covered ? static_cast<std::uint16_t>(
                          (1 + c.Columns[static_cast<std::size_t>(x - c.Left)] +
                           3 * c.Rows[static_cast<std::size_t>(y - c.Top)]) * 0x0841U)
                    : kGrey;
        EXPECT_EQ(At(x, y), expected) << "pixel " << x << ", " << y;
      }
    }
  }
}

// A 640 x 480 texture whose texels name their column (red and green) and
// their row modulo 32 (blue), over the backdrop rectangle 10..640 x 10..480.
class BackdropPixels : public DevicePixels {
 protected:
  static std::uint16_t Code(int column, int row) {
    // The column has eleven bits to itself, enough for 639. Rows 32 apart share a code: row 478
    // gives 478 & 31 = 30, still distinct from its neighbours.
    return static_cast<std::uint16_t>((column << 5) | (row & 31));
  }
  void SetUp() override {
    // The base opens the scene that DrawWith needs. Black then replaces its grey, so pixels
    // outside the rectangle read 0.
    DevicePixels::SetUp();
    ClearTo(0xFF000000U);
    std::vector<std::uint32_t> texels;
    for (int row = 0; row < 480; ++row)
      for (int column = 0; column < 640; ++column) texels.push_back(ArgbOf565(Code(column, row)));
    DrawWith(TextureOf(640, 480, texels), kBackdropQuad);
  }
};

TEST_F(BackdropPixels, EdgeColumnsTakeTheTexelUnderTheirCentre) {
  // Column 10 + k takes texel floor(640 k / 630).
  const struct {
    // 640 texels fall on 630 pixels, so ten are skipped. For x = 72, 640 * 62 / 630 = 62.98 gives
    // texel 62; for x = 73, 640 * 63 / 630 is exactly 64, so 63 is passed over.
    int X, Texel;
  } columns[] = {{10, 0}, {11, 1}, {12, 2}, {72, 62}, {73, 64}, {325, 320}, {638, 637}, {639, 638}};
  for (const auto& c : columns) {
    EXPECT_EQ(At(c.X, 10), Code(c.Texel, 0)) << "column " << c.X;
    EXPECT_EQ(At(c.X, 479), Code(c.Texel, 478)) << "column " << c.X;
  }
}

TEST_F(BackdropPixels, EdgeRowsTakeTheTexelUnderTheirCentre) {
  // Row 10 + k takes texel floor(480 k / 470).
  const struct {
    int Y, Texel;
  } rows[] = {{10, 0}, {11, 1}, {56, 46}, {57, 48}, {478, 477}, {479, 478}};
  for (const auto& r : rows) {
    EXPECT_EQ(At(10, r.Y), Code(0, r.Texel)) << "row " << r.Y;
    EXPECT_EQ(At(639, r.Y), Code(638, r.Texel)) << "row " << r.Y;
  }
}

TEST_F(BackdropPixels, LeavesTheTopAndLeftBandsClear) {
  for (int k = 0; k < 640; ++k) {
    EXPECT_EQ(At(k, 9), 0) << "column " << k;
    if (k < 480) {
      EXPECT_EQ(At(9, k), 0) << "row " << k;
    }
  }
}

TEST_F(BackdropPixels, AColourKeyedTexelLeavesTheBackdropBitExact) {
  // A copy, since the draw below changes the back buffer that Back() refers to.
  const Frame before = Back();
  // Keyed texel top right, opaque white elsewhere.
  DrawWith(TextureOf(2, 2, {0xFFFFFFFFU, 0x00000000U, 0xFFFFFFFFU, 0xFFFFFFFFU}), FlakeQuad(100, 200));
  for (int y = 198; y < 202; ++y) {
    for (int x = 98; x < 102; ++x) {
      const bool keyed = x >= 100 && y < 200;
      EXPECT_EQ(At(x, y), keyed ? PixelAt(before, x, y) : 0xFFFF) << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(DevicePixels, BlendingFollowsTheFactorsSet) {
  // The frame blended with has been narrowed to 16 bits. A clear to red 0xC0 keeps 24 of it, and
  // 24 * 8 + 24 / 4 is the 198 in the sum below.
  const struct {
    const char* Name;
    bool Enabled;
    std::int32_t Source, Destination;
    std::uint32_t Clear, Texel;
    std::uint16_t Expected;
  } cases[] = {
      // r = (255 * 128 + 127) / 255 = 128 -> 16; b = (255 * 127 + 127) / 255 = 127 -> 15.
      {"half alpha over blue", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FFU, 0x80FF0000U, 0x800F},
      {"alpha 255 writes the texel", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FFU, 0xFF123456U,
       0x11AA},
      {"alpha 0 leaves the frame", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF123456U, 0x00FFFFFFU, 0x11AA},
      // 198 + 128 saturates red; green and blue are 128.
      {"one and one add and saturate", true, D3DBLEND_ONE, D3DBLEND_ONE, 0xFFC00000U, 0xFF808080U, 0xFC10},
      {"zero and one keep the frame", true, D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF123456U, 0xFFFFFFFFU, 0x11AA},
      {"disabled writes even clear texels", false, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FFU,
       0x00FF0000U, 0xF800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.Enabled ? -1 : 0);
    device_->SetRenderState(D3DRS_SRCBLEND, c.Source);
    device_->SetRenderState(D3DRS_DESTBLEND, c.Destination);
    ClearTo(c.Clear);
    DrawWith(TextureOf(1, 1, {c.Texel}), Quad(10, 10, 14, 14));
    EXPECT_EQ(At(10, 10), c.Expected);
    EXPECT_EQ(At(13, 13), c.Expected);
  }
}

TEST_F(DevicePixels, TextureColourIsMultipliedByTheDiffuseColour) {
  // Blending is on, so the first row also shows that alpha comes from the texel: with the diffuse
  // alpha of 0 the frame would stay black. In the last row red 0x10 stays 16, which narrows to 2,
  // or 0x1000.
  const struct {
    const char* Name;
    std::uint32_t Texel, Diffuse;
    std::uint16_t Expected;
  } cases[] = {
      {"white diffuse with alpha 0 leaves the texel", 0xFF123456U, 0x00FFFFFFU, 0x11AA},
      {"grey halves white", 0xFFFFFFFFU, 0x00808080U, kGrey},
      {"red diffuse keeps only red", 0xFF102030U, 0xFFFF0000U, 0x1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearTo(0xFF000000U);
    DrawWith(TextureOf(1, 1, {c.Texel}), Quad(0, 0, 4, 4, 0, 0, 1, 1, c.Diffuse));
    EXPECT_EQ(At(1, 1), c.Expected);
  }
}

TEST_F(DevicePixels, WithoutATextureTheDiffuseColourIsDrawnOpaque) {
  device_->SetTexture(0, nullptr);
  // Source-alpha blending is still on, and with the diffuse alpha of 0 it would leave the grey;
  // without a texture that alpha must not count.
  Draw(Quad(0, 0, 4, 4, 0, 0, 1, 1, 0x00FF00FFU));
  EXPECT_EQ(At(0, 0), 0xF81F);
  EXPECT_EQ(At(4, 4), kGrey);
}

TEST_F(DevicePixels, DiffuseColourIsInterpolatedAcrossATriangle) {
  device_->SetTexture(0, nullptr);
  // Red grows from 0 at x = 0 to 255 at x = 64.
  Draw(std::array{Vertex(0, 0, 0, 0, 0xFF000000U), Vertex(64, 0, 0, 0, 0xFFFF0000U), Vertex(0, 64, 0, 0, 0xFF000000U)},
       D3DPT_TRIANGLELIST);
  EXPECT_EQ(At(0, 0), 0x0000);
  // This point and the next tell rounding from cutting off: 64 narrows to 8 and gives 0x4000,
  // where 63 would give 7, and 128 narrows to 16, where 127 would give 15.
  EXPECT_EQ(At(16, 8), 0x4000);  // 63.75 rounds to 64
  EXPECT_EQ(At(32, 0), 0x8000);  // 127.5 rounds to 128
}

TEST_F(DevicePixels, TextureCoordinatesWrap) {
  const auto texture = TextureOf(2, 1, {ArgbOf565(0xF800), ArgbOf565(0x001F)});
  const struct {
    // The whole part of u is dropped, also below zero: at x = 4 the second row has u = -0.5, which
    // wraps to 0.5 and takes texel 1. The third row runs from 3 to 3.44 and so stays in texel 0.
    float U0, U1;
    std::array<int, 8> Texels;
  } cases[] = {
      {0.0F, 2.0F, {0, 0, 1, 1, 0, 0, 1, 1}},    // u = x / 4
      {-1.0F, 0.0F, {0, 0, 0, 0, 1, 1, 1, 1}},   // u = -1 + x / 8
      {3.0F, 3.5F, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.U0) + " .. " + std::to_string(c.U1));
    DrawWith(texture, Quad(0, 0, 8, 1, c.U0, 0, c.U1, 1));
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(x, 0), c.Texels[static_cast<std::size_t>(x)] == 0 ? 0xF800 : 0x001F) << "column " << x;
    }
  }
}

TEST_F(DevicePixels, CullingRemovesTrianglesOfTheCulledWinding) {
  const auto white = TextureOf(1, 1, {0xFFFFFFFFU});
  device_->SetTexture(0, white);
  // With Y growing downwards, (10, 10) (20, 10) (10, 20) runs clockwise.
  const std::array clockwise{Vertex(10, 10), Vertex(20, 10), Vertex(10, 20)};
  const std::array counterClockwise{Vertex(10, 10), Vertex(10, 20), Vertex(20, 10)};
  const struct {
    std::int32_t Mode;
    bool ClockwiseDrawn, CounterClockwiseDrawn;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    device_->SetRenderState(D3DRS_CULLMODE, c.Mode);
    ClearTo(0xFF000000U);
    Draw(clockwise, D3DPT_TRIANGLELIST);
    EXPECT_EQ(At(12, 12), c.ClockwiseDrawn ? 0xFFFF : 0);
    // The first triangle covers (12, 12) as well, so it has to be gone before the second is judged
    // there.
    ClearTo(0xFF000000U);
    Draw(counterClockwise, D3DPT_TRIANGLELIST);
    EXPECT_EQ(At(12, 12), c.CounterClockwiseDrawn ? 0xFFFF : 0);
  }
}

TEST_F(DevicePixels, StripTrianglesAlternateWindingAndAllSurviveDefaultCulling) {
  device_->SetTexture(0, TextureOf(1, 1, {0xFFFFFFFFU}));
  ClearTo(0xFF000000U);
  // Two squares side by side as one strip of four triangles.
  Draw(std::array{Vertex(0, 0), Vertex(4, 0), Vertex(0, 4), Vertex(4, 4), Vertex(0, 8), Vertex(4, 8)});
  // Every second triangle of a strip runs the other way round, and the device must allow for that
  // when culling. The cull mode is left at its default here; a dropped triangle would show as
  // black among these 32 pixels.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, y), 0xFFFF) << x << ", " << y;
  EXPECT_EQ(At(4, 0), 0);
  EXPECT_EQ(At(0, 8), 0);
}

TEST_F(DevicePixels, FanTrianglesShareTheFirstVertex) {
  device_->SetTexture(0, TextureOf(1, 1, {0xFFFFFFFFU}));
  ClearTo(0xFF000000U);
  // The triangles are vertices 0, 1, 2 and 0, 2, 3, and one pixel is checked inside each. The
  // temporary array lives until the call returns.
  device_->DrawPrimitiveUP(6, 2, std::array{Vertex(0, 0), Vertex(8, 0), Vertex(8, 8), Vertex(0, 8)}.data(), 32);
  EXPECT_EQ(At(7, 1), 0xFFFF);
  EXPECT_EQ(At(1, 7), 0xFFFF);
  EXPECT_EQ(At(8, 8), 0);
}

// With half alpha a pixel blended twice shows: pieces of one shape, each
// drawn on its own, must cover it exactly once.
class TopLeftRule : public DevicePixels {
 protected:
  void SetUp() override {
    DevicePixels::SetUp();
    // One blend of this texel over black gives 128 in each channel; a second on top would give
    // about 194, so doubled pixels stand out.
    device_->SetTexture(0, TextureOf(1, 1, {0x80FFFFFFU}));
  }
  template <typename DrawPieces, typename DrawWhole>
  void ExpectSameAs(DrawPieces pieces, DrawWhole whole) {
    ClearTo(0xFF000000U);
    whole();
    const Frame once = Back();
    ClearTo(0xFF000000U);
    pieces();
    int covered = 0;
    for (int y = 0; y < Frame::kHeight; ++y) {
      for (int x = 0; x < Frame::kWidth; ++x) {
        // Ends the comparison at the first difference instead of listing up to 307200 pixels.
        ASSERT_EQ(At(x, y), PixelAt(once, x, y)) << "pixel " << x << ", " << y;
        covered += At(x, y) != 0 ? 1 : 0;
      }
    }
    // Two empty frames would be equal too, so something must have been drawn.
    EXPECT_GT(covered, 0);
  }
};

TEST_F(TopLeftRule, TheTwoTrianglesOfAQuadNeverBlendAPixelTwice) {
  const std::uint16_t half = 0x8410;  // 255 * 128 / 255 = 128 in each channel
  ClearTo(0xFF000000U);
  Draw(std::array{Vertex(50, 30), Vertex(70, 50), Vertex(30, 50), Vertex(50, 70)});  // a diamond
  for (int y = 30; y <= 70; ++y)
    for (int x = 30; x <= 70; ++x) ASSERT_TRUE(At(x, y) == 0 || At(x, y) == half) << x << ", " << y << ": " << At(x, y);
  // The shared diagonal y = 50 is drawn once, from its left end up to its right end.
  EXPECT_EQ(At(30, 50), half);
  EXPECT_EQ(At(69, 50), half);
  EXPECT_EQ(At(70, 50), 0);
  // The top and bottom corners sit on a right edge.
  EXPECT_EQ(At(50, 30), 0);
  EXPECT_EQ(At(50, 31), half);
  EXPECT_EQ(At(50, 70), 0);
}

TEST_F(TopLeftRule, ATriangleCutInTwoCoversWhatTheWholeCovers) {
  // m is the exact midpoint of b and c, so the cut meets that edge without bending it. Both pieces
  // keep the winding of the whole, so culling treats them alike.
  const auto a = Vertex(10, 10), b = Vertex(90, 30), c = Vertex(30, 80), m = Vertex(60, 55);
  ExpectSameAs([&] { Draw(std::array{a, b, m, a, m, c}, D3DPT_TRIANGLELIST); },
               [&] { Draw(std::array{a, b, c}, D3DPT_TRIANGLELIST); });
}

TEST_F(TopLeftRule, QuadsMeetingAtAFractionalEdgeCoverWhatOneQuadCovers) {
  // No pixel centre lies on the cuts at x = 10.5 and y = 6.75: column 10 belongs to the left piece
  // and column 11 to the right, row 6 to the upper pieces and row 7 to the lower. Together they
  // cover columns 1 to 19 of rows 1 to 11.
  ExpectSameAs(
      [&] {
        Draw(Quad(0.25F, 0.5F, 10.5F, 6.75F));
        Draw(Quad(10.5F, 0.5F, 20.0F, 6.75F));
        Draw(Quad(0.25F, 6.75F, 20.0F, 12.0F));
      },
      [&] { Draw(Quad(0.25F, 0.5F, 20.0F, 12.0F)); });
}

TEST_F(DevicePixels, TrianglesOutsideTheDrawableRangeAreLeftOut) {
  device_->SetTexture(0, TextureOf(1, 1, {0xFFFFFFFFU}));
  ClearTo(0xFF000000U);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Draw(std::array{Vertex(0, 0), Vertex(1.0e6F, 0), Vertex(0, 10)}, D3DPT_TRIANGLELIST);
  Draw(std::array{Vertex(0, 0), Vertex(nan, 0), Vertex(0, 10)}, D3DPT_TRIANGLELIST);
  Draw(std::array{Vertex(0, 0), Vertex(inf, 0), Vertex(0, 10)}, D3DPT_TRIANGLELIST);
  Draw(std::array{Vertex(0, 0, 1.0e9F, 0), Vertex(10, 0), Vertex(0, 10)}, D3DPT_TRIANGLELIST);
  // The four triangles share the left edge from (0, 0) to (0, 10), so this pixel beside it shows
  // whether one was let through.
  EXPECT_EQ(At(1, 1), 0);
  // Far out but inside the range: the whole screen.
  Draw(std::array{Vertex(-1000, -1000), Vertex(60000, -1000), Vertex(-1000, 60000)}, D3DPT_TRIANGLELIST);
  // The slanted edge runs along x + y = 59000, far beyond (639, 479), so both corners lie inside.
  EXPECT_EQ(At(0, 0), 0xFFFF);
  EXPECT_EQ(At(639, 479), 0xFFFF);
}

}  // namespace
}  // namespace vintrel::test
