// The fast path for axis-aligned rectangles must leave exactly the pixels the
// general triangle path leaves, whatever the rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "platform/software_device/quad_path.h"
#include "platform/software_device/rasteriser.h"
#include "test_vertices.h"

namespace vintrel::test {
namespace {

using software_device::DrawContext;
using software_device::Frame;
using software_device::Rasteriser;
using software_device::SoftwareTexture;

// Returns just the matcher's verdict and drops the description it fills in, since the test asks
// whether a quad is taken and not how.
bool Matched(const std::array<VertexRecord, 4>& quad) {
  software_device::AxisAlignedQuad matched;
  return software_device::MatchAxisAlignedQuad(quad, 2, 2, matched);
}

// Otherwise the comparisons below would compare the general path with itself.
TEST(FastPathMatch, TakesEveryQuadTheSaverDrawsAndNothingElse) {
  // Corners 0 and 3 are opposite, so swapping 1 and 2 keeps the same rectangle but runs down
  // before across and reverses the winding. The matcher has to accept both orders.
  auto columnsFirst = FlakeQuad(100.5F, 7.25F);
  std::swap(columnsFirst[1], columnsFirst[2]);
  auto skewed = FlakeQuad(100, 100);
  // Half a pixel on one corner is enough: the right edge is no longer vertical, so the shape is
  // not a rectangle.
  skewed[3].Sx += 0.5F;
  auto turnedTexture = FlakeQuad(100, 100);
  // The positions still form a rectangle. Tu now changes down the quad instead of across it, so a
  // column no longer has one texture column.
  std::swap(turnedTexture[1].Tu, turnedTexture[2].Tu);
  auto shaded = FlakeQuad(100, 100);
  // One corner with its own colour means the colour has to be interpolated, which one colour for
  // the whole quad cannot express.
  shaded[2].Diffuse = 0x00FF0000U;
  const struct {
    const char* Name;
    std::array<VertexRecord, 4> Quad;
    bool Taken;
  } cases[] = {
      {"the backdrop", kBackdropQuad, true},
      {"a flake", FlakeQuad(100.5F, 7.25F), true},
      {"a flake half off the screen", FlakeQuad(-1.0F, 479.0F), true},
      {"the strip down the columns first", columnsFirst, true},
      {"a corner out of line", skewed, false},
      {"a texture laid across", turnedTexture, false},
      {"colours that vary", shaded, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Matched(c.Quad), c.Taken) << c.Name;
  }
}

// The helpers all draw from the one generator, so the order of calls is part of the test data:
// adding, removing or moving a call changes the cases that follow it.
class FastPathEquivalence : public ::testing::Test {
 protected:
  // The fixed seed makes a failing round come back on the next run. GoogleTest builds a new
  // fixture for each test, so both tests start from this seed.
  std::mt19937 random_{20240601};

  float Coordinate(float low, float high) { return test::EdgeProneCoordinate(random_, low, high); }

  std::uint32_t Texel() {
    // Clear, opaque and in-between alpha.
    const std::uint32_t alphas[] = {0x00U, 0xFFU, 0x80U, 0x01U};
    // The alpha goes into the top byte and the random colour fills the lower three: alpha 0x80
    // with 0x12345678 gives 0x80345678.
    return alphas[random_() % 4] << 24U | (random_() & 0x00FFFFFFU);
  }

  std::shared_ptr<SoftwareTexture> RandomTexture() {
    // One to seven texels, so the texture is not empty and its sides are often no power of two.
    const std::int32_t width = 1 + static_cast<std::int32_t>(random_() % 7);
    const std::int32_t height = 1 + static_cast<std::int32_t>(random_() % 7);
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width * height));
    // About one texture in three is made opaque by forcing the alpha byte; the rest mix the four
    // alphas.
    const bool opaque = random_() % 3 == 0;
    for (auto& texel : texels) texel = opaque ? (Texel() | 0xFF000000U) : Texel();
    return std::make_shared<SoftwareTexture>(Picture{width, height, texels});
  }

  std::array<VertexRecord, 4> RandomRectangle() {
    // Small flakes, large rectangles, ones hanging over the screen's edges.
    const float size = random_() % 2 == 0 ? 6.0F : 300.0F;
    const float left = Coordinate(-size, 640.0F);
    const float top = Coordinate(-size, 480.0F);
    // The offset may be negative, which gives mirrored rectangles: left 10 with offset -4 puts
    // right at 6. Mirroring one axis also reverses the winding.
    const float right = left + Coordinate(-size, size);
    const float bottom = top + Coordinate(-size, size);
    // The ranges go beyond 0 to 1 on both sides and u1 may be below u0, so sampling past the
    // texture's edges and mirrored textures are compared too.
    const float u0 = Coordinate(-2, 2), u1 = Coordinate(-2, 3), v0 = Coordinate(-2, 2), v1 = Coordinate(-2, 3);
    const std::uint32_t diffuse = random_() % 2 == 0 ? kWhite : static_cast<std::uint32_t>(random_());
    std::array<VertexRecord, 4> quad = Quad(left, top, right, bottom, u0, v0, u1, v1, diffuse);
    if (random_() % 2 == 0) {
      // The same rectangle with its strip running down the columns first.
      std::swap(quad[1], quad[2]);
    }
    return quad;
  }

  // The context holds a plain pointer, so the caller has to keep the texture alive until both
  // draws are done.
  DrawContext RandomContext(const SoftwareTexture* texture) {
    const std::int32_t factors[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
    const std::int32_t culls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    DrawContext context;
    context.Texture = random_() % 8 == 0 ? nullptr : texture;
    context.Blend.Enabled = random_() % 4 != 0;
    // Half the rounds take the usual factor outright and the others pick from all four, so it
    // comes up in 1/2 + 1/8 = 5/8 of them. The destination factor works the same way.
    context.Blend.Source = random_() % 2 == 0 ? D3DBLEND_SRCALPHA : factors[random_() % 4];
    context.Blend.Destination = random_() % 2 == 0 ? D3DBLEND_INVSRCALPHA : factors[random_() % 4];
    context.CullMode = culls[random_() % 3];
    return context;
  }
};

TEST_F(FastPathEquivalence, RandomRectanglesGiveTheSamePixelsBitForBit) {
  Rasteriser fast;
  Rasteriser general;
  general.SetFastPathEnabled(false);
  Frame fastFrame, generalFrame;
  // Noise under the quads makes blending depend on the old pixel and shows up a write outside the
  // rectangle. Both frames must start from the same noise.
  for (auto& pixel : fastFrame.Pixels) pixel = static_cast<std::uint16_t>(random_());
  generalFrame = fastFrame;

  for (int round = 0; round < 3000; ++round) {
    const auto texture = RandomTexture();
    const DrawContext context = RandomContext(texture.get());
    const auto quad = RandomRectangle();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(quad.data());
    fast.Draw(fastFrame, context, D3DPT_TRIANGLESTRIP, 2, bytes);
    general.Draw(generalFrame, context, D3DPT_TRIANGLESTRIP, 2, bytes);
    // The vectors are compared whole first, and the loop runs just to name the first differing
    // pixel. Index 1283, for example, is column 3 of row 2.
    if (fastFrame.Pixels != generalFrame.Pixels) {
      for (std::size_t i = 0; i < fastFrame.Pixels.size(); ++i) {
        ASSERT_EQ(fastFrame.Pixels[i], generalFrame.Pixels[i])
            << "round " << round << ", pixel " << i % 640 << ", " << i / 640 << "; quad " << quad[0].Sx << ", "
            << quad[0].Sy << " / " << quad[3].Sx << ", " << quad[3].Sy;
      }
    }
  }
}

TEST_F(FastPathEquivalence, TheSaversOwnQuadsGiveTheSamePixels) {
  Rasteriser fast;
  Rasteriser general;
  general.SetFastPathEnabled(false);
  std::vector<std::uint32_t> backdrop(640 * 480);
  for (auto& texel : backdrop) texel = 0xFF000000U | static_cast<std::uint32_t>(random_());
  const SoftwareTexture backdropTexture(Picture{640, 480, backdrop});
  const SoftwareTexture flakeTexture(Picture{2, 2, {0xFFFFFFFFU, 0, 0xFFE0E0FFU, 0xFFFFFFFFU}});
  DrawContext context;
  context.Blend = {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};

  Frame fastFrame, generalFrame;
  context.Texture = &backdropTexture;
  const auto* backdropBytes = reinterpret_cast<const std::uint8_t*>(kBackdropQuad.data());
  fast.Draw(fastFrame, context, D3DPT_TRIANGLESTRIP, 2, backdropBytes);
  general.Draw(generalFrame, context, D3DPT_TRIANGLESTRIP, 2, backdropBytes);
  // Stops here if the backdrop already differs, so that its pixels are not blamed on the flakes
  // drawn over it.
  ASSERT_EQ(fastFrame.Pixels, generalFrame.Pixels);

  context.Texture = &flakeTexture;
  std::uniform_real_distribution<float> xs(1.0F, 640.0F), ys(1.0F, 475.0F);
  for (int flake = 0; flake < 5000; ++flake) {
    // Positions as motion leaves them: sums of tenths in 32-bit floats.
    const float x = std::round(xs(random_)) + 0.1F * static_cast<float>(random_() % 50);
    const float y = std::round(ys(random_)) + 0.3F * static_cast<float>(random_() % 50);
    const auto quad = FlakeQuad(x, y);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(quad.data());
    fast.Draw(fastFrame, context, D3DPT_TRIANGLESTRIP, 2, bytes);
    general.Draw(generalFrame, context, D3DPT_TRIANGLESTRIP, 2, bytes);
  }
  EXPECT_EQ(fastFrame.Pixels, generalFrame.Pixels);
}

}  // namespace
}  // namespace vintrel::test
