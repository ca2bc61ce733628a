// Small quads the device keeps and draws later, together, must leave exactly
// the pixels the general triangle path leaves drawing them call by call,
// whatever happens between the calls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "device_fixture.h"
#include "platform/error.h"
#include "platform/software_device/quad_batch.h"
#include "step_by_step.h"

namespace vintrel::test {
namespace {

using software_device::DrawContext;
using software_device::QuadBatch;

// The texture is left null here; users copy the context and put in their own.
const DrawContext kSaverContext{nullptr, {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, D3DCULL_CCW};

// The texels are either fully clear or fully opaque. Under source-over such a texel leaves the
// pixel alone or replaces it, so the old pixel never has to be mixed in. A batch can keep quads on
// that condition.
std::shared_ptr<SoftwareTexture> KeyedFlake() {
  return TextureOf(2, 2, {0xFFFFFFFFU, 0x00000000U, 0xFFE0E0FFU, 0xFFFFFFFFU});
}

// Otherwise the comparisons below could pass with nothing kept at all.
TEST(QuadBatchKeep, TakesTheSaversFlakesAndLeavesWhatItCannotDraw) {
  auto columnsFirst = FlakeQuad(100.5F, 7.25F);
  std::swap(columnsFirst[1], columnsFirst[2]);
  auto skewed = FlakeQuad(100, 100);
  skewed[3].Sx += 0.5F;
  auto notANumber = FlakeQuad(100, 100);
  // Both left corners get the NaN. Comparisons with NaN are false, so a check of the form "wider
  // than eight" would let this quad through.
  notANumber[0].Sx = notANumber[2].Sx = std::numeric_limits<float>::quiet_NaN();
  // The size limit is tested from above: 10 to 19.5 is 9.5 pixels. A flake wholly off the frame
  // still counts as kept, although it leaves no pixel.
  const struct {
    const char* Name;
    std::array<VertexRecord, 4> Quad;
    QuadBatch::Outcome Outcome;
  } cases[] = {
      {"a flake", FlakeQuad(100.3F, 50.7F), QuadBatch::Outcome::Kept},
      {"the strip down the columns first", columnsFirst, QuadBatch::Outcome::Kept},
      {"a flake cut by the right edge", FlakeQuad(638.5F, 100), QuadBatch::Outcome::Kept},
      {"a flake cut by the left and top edges", FlakeQuad(0.5F, 0.25F), QuadBatch::Outcome::Kept},
      {"a flake cut by the bottom edge", FlakeQuad(200, 479.5F), QuadBatch::Outcome::Kept},
      {"a flake off the frame", FlakeQuad(-10, 100), QuadBatch::Outcome::Kept},
      {"wider than eight pixels", Quad(10, 10, 19.5F, 14), QuadBatch::Outcome::NotTaken},
      {"taller than eight pixels", Quad(10, 10, 14, 19.5F), QuadBatch::Outcome::NotTaken},
      {"coloured", Quad(10, 10, 14, 14, 0, 0, 1, 1, 0x00FF0000U), QuadBatch::Outcome::NotTaken},
      {"a corner out of line", skewed, QuadBatch::Outcome::NotTaken},
      {"a corner at no number", notANumber, QuadBatch::Outcome::NotTaken},
  };
  const auto texture = KeyedFlake();
  QuadBatch batch;
  DrawContext context = kSaverContext;
  context.Texture = texture.get();
  batch.SetContext(context, texture);
  // Stops the test if the batch refuses this context, since the outcomes below would then say
  // nothing about the quads.
  ASSERT_TRUE(batch.Active());
  for (const auto& c : cases) {
    EXPECT_EQ(batch.Keep(reinterpret_cast<const std::uint8_t*>(c.Quad.data())), c.Outcome) << c.Name;
    // The frame is thrown away; the outcome of Keep is what is being tested.
    software_device::Frame frame;
    batch.Draw(frame);
  }
}

TEST(QuadBatchKeep, KeepsNothingWhereAPixelWouldNeedBlending) {
  // One translucent texel among opaque ones is enough to rule the whole texture out.
  const auto translucent = TextureOf(2, 2, {0x80FFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU});
  // Opaque throughout, so its size is the one reason left to refuse it.
  const auto large = TextureOf(8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFFU));
  const auto keyed = KeyedFlake();
  // The blend state matters as much as the texels. With blending off a texel replaces the pixel
  // whatever its alpha, while ONE and ONE add to the old pixel even for opaque texels.
  const struct {
    const char* Name;
    std::shared_ptr<SoftwareTexture> Texture;
    software_device::BlendState Blend;
    bool Active;
  } cases[] = {
      {"keyed, source over", keyed, kSaverContext.Blend, true},
      {"keyed, no blending", keyed, {false, D3DBLEND_ONE, D3DBLEND_ZERO}, true},
      {"keyed, added", keyed, {true, D3DBLEND_ONE, D3DBLEND_ONE}, false},
      {"translucent texels", translucent, kSaverContext.Blend, false},
      {"more than four texels across", large, kSaverContext.Blend, false},
      {"no texture", nullptr, kSaverContext.Blend, false},
  };
  for (const auto& c : cases) {
    QuadBatch batch;
    DrawContext context = kSaverContext;
    context.Texture = c.Texture.get();
    context.Blend = c.Blend;
    batch.SetContext(context, c.Texture);
    EXPECT_EQ(batch.Active(), c.Active) << c.Name;
  }
}

// Every call goes to the device and, done in full, to the step-by-step
// reference, with the same state.
class KeptQuads : public DeviceTest {
 protected:
  // The device gets the shared pointer but context_ a plain one, so the texture must stay alive
  // until the reference has drawn with it or another texture is set.
  void SetTexture(const std::shared_ptr<SoftwareTexture>& texture) {
    device_->SetTexture(0, texture);
    context_.Texture = texture.get();
  }
  // Mirrors the state into context_, which the reference draws with. Without that the two sides
  // would draw under different rules.
  void SetState(std::int32_t state, std::int32_t value) {
    device_->SetRenderState(state, value);
    switch (state) {
      case D3DRS_ALPHABLENDENABLE:
        context_.Blend.Enabled = value != 0;
        break;
      case D3DRS_SRCBLEND:
        context_.Blend.Source = value;
        break;
      case D3DRS_DESTBLEND:
        context_.Blend.Destination = value;
        break;
      // Any other state is taken for the cull mode, so a test that sets a further state needs its
      // own case here.
      default:
        context_.CullMode = value;
        break;
    }
  }
  void Draw(const std::array<VertexRecord, 4>& quad) {
    // The base class must be named: this method hides the inherited one, and a plain Draw(quad)
    // would call itself without end.
    DeviceTest::Draw(quad);
    reference_.Draw(context_, quad);
  }
  void Clear(std::uint32_t argb) {
    ClearTo(argb);
    reference_.Clear(argb);
  }
  void ClearRect(const D3DRECT& rect, std::uint32_t argb) {
    device_->Clear(1, &rect, D3DCLEAR_TARGET, argb, 1.0F, 0);
    reference_.ClearRect(rect, argb);
  }
  // Whatever the device has kept must be in the back buffer by the time it is read here. A failed
  // ASSERT leaves this helper but not the test that called it.
  void ExpectBackAsDrawn(const char* when) {
    ASSERT_EQ(Back().Pixels, reference_.Back().Pixels) << when << ": " << FirstDifference(Back(), reference_.Back());
  }
  void Present() {
    device_->Present(nullptr, nullptr, 0, nullptr);
    reference_.Present();
    ASSERT_EQ(device_->LastPresented().Pixels, reference_.Presented().Pixels)
        << "presented: " << FirstDifference(device_->LastPresented(), reference_.Presented());
  }

  // Goes to the device alone, past the reference. The frames stay equal only if the call fails
  // without leaving a pixel. Returns 0 when nothing is thrown.
  std::int32_t StatusOfDraw(std::int32_t type, std::int32_t count, const void* data, std::int32_t stride) {
    try {
      device_->DrawPrimitiveUP(type, count, data, stride);
    } catch (const Error& error) {
      return error.Number();
    }
    return 0;
  }

  // Tests draw without setting blend or cull states first, so this has to agree with the states
  // the device has at the start of a test.
  DrawContext context_ = kSaverContext;
  StepByStep reference_;
  std::mt19937 random_{20261222};
};

class RandomKeptQuads : public KeptQuads {
 protected:
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
  bool OneIn(std::uint32_t n) { return random_() % n == 0; }

  float Coordinate(float low, float high) { return test::EdgeProneCoordinate(random_, low, high); }

  std::shared_ptr<SoftwareTexture> RandomTexture(std::int32_t width, std::int32_t height, bool keyed,
                                                 bool translucent = false) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width * height));
    for (auto& texel : texels) {
      // Translucent textures take any alpha from 0 to 255, keyed ones are clear about half the
      // time, and the others are opaque.
      const std::uint32_t alpha = translucent ? random_() & 0xFFU : keyed && OneIn(2) ? 0x00U : 0xFFU;
      // A clear texel is zero throughout, colour included, as the colour key leaves it.
      texel = alpha << 24U | (alpha == 0 ? 0 : random_() & 0x00FFFFFFU);
    }
    return TextureOf(width, height, texels);
  }

  std::array<VertexRecord, 4> RandomQuad() {
    // Mostly flakes, 4 x 4 as the saver computes them; then other small
    // sizes, empty and reversed ones; all over and around the frame.
    const float x = Coordinate(-12.0F, 652.0F);
    // The range reaches 12 pixels past the 640 x 480 frame on each side, so some flakes are cut by
    // an edge and some miss the frame altogether.
    const float y = Coordinate(-12.0F, 492.0F);
    std::array<VertexRecord, 4> quad = FlakeQuad(x, y);
    if (OneIn(3)) {
      // Up to 9.5 pixels either way, so sizes fall on both sides of the eight-pixel limit and
      // negative ones reverse the quad.
      const float right = x + Coordinate(-9.5F, 9.5F);
      const float bottom = y + Coordinate(-9.5F, 9.5F);
      float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
      if (OneIn(2)) u0 = Coordinate(-2, 2), u1 = Coordinate(-2, 3), v0 = Coordinate(-2, 2), v1 = Coordinate(-2, 3);
      // Minus zero equals zero as a float but has different bits, so comparing coordinates as
      // bytes and as numbers gives different answers.
      if (OneIn(10)) u0 = -0.0F;
      quad = Quad(x, y, right, bottom, u0, v0, u1, v1);
    }
    if (OneIn(4)) std::swap(quad[1], quad[2]);  // the strip down the columns first
    if (OneIn(20)) {
      const std::uint32_t colour = static_cast<std::uint32_t>(random_());
      for (auto& vertex : quad) vertex.Diffuse = colour;
    }
    if (OneIn(30)) quad[3].Sy += 0.5F;  // not a rectangle
    return quad;
  }
};

TEST_F(RandomKeptQuads, SmallQuadsUnderChangingStatesGiveTheSamePixels) {
  // The list owns the textures for the whole test, which keeps the plain pointer in context_ valid
  // across the texture changes.
  const std::vector<std::shared_ptr<SoftwareTexture>> textures{
      KeyedFlake(),
      RandomTexture(1, 1, false),
      RandomTexture(4, 4, false),
      RandomTexture(3, 2, true),
      RandomTexture(4, 3, true),
      RandomTexture(2, 2, false, true),  // translucent: never kept
      RandomTexture(8, 8, true),         // too large to be kept
      nullptr,
  };
  const std::int32_t factors[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  // States and texture carry over from one scene to the next; only the frame is cleared.
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE(scene);
    Clear(static_cast<std::uint32_t>(random_()));
    device_->BeginScene();
    for (int step = 0; step < 400; ++step) {
      // Of 100 steps about 88 draw and 12 do something else, so runs of several quads build up
      // between the interruptions.
      const auto what = random_() % 100;
      if (what < 6) {
        SetTexture(textures[random_() % textures.size()]);
      } else if (what < 8) {
        SetState(D3DRS_ALPHABLENDENABLE, OneIn(4) ? 0 : 1);
      } else if (what < 9) {
        SetState(D3DRS_CULLMODE, static_cast<std::int32_t>(1 + random_() % 3));
      } else if (what < 10) {
        // Back to source-over most of the time, or any factor.
        SetState(D3DRS_SRCBLEND, OneIn(2) ? D3DBLEND_SRCALPHA : factors[random_() % 4]);
        SetState(D3DRS_DESTBLEND, OneIn(2) ? D3DBLEND_INVSRCALPHA : factors[random_() % 4]);
      } else if (what < 11) {
        ExpectBackAsDrawn("in the middle of a scene");
      } else if (what < 12) {
        const int left = static_cast<int>(random_() % 640), top = static_cast<int>(random_() % 480);
        // The rectangle may pass the frame's edge: left 639 gives right 646. Quads drawn before
        // the clear must lie under it and later ones over it.
        ClearRect(D3DRECT{left, top, left + 7, top + 5}, static_cast<std::uint32_t>(random_()));
      } else {
        Draw(RandomQuad());
      }
    }
    device_->EndScene();
    ExpectBackAsDrawn("after the scene");
    Present();
  }
}

TEST_F(KeptQuads, TheSaversFramesWithCrowdedMovingFlakes) {
  const auto flake = KeyedFlake();
  std::vector<std::uint32_t> backdropTexels(64 * 48);
  for (auto& texel : backdropTexels) texel = 0xFF000000U | static_cast<std::uint32_t>(random_());
  const auto backdrop = TextureOf(64, 48, backdropTexels);
  // Many flakes over few pixels, so that later ones cover earlier ones, and
  // more than one batch holds; some cross the frame's edges.
  std::vector<std::array<float, 2>> flakes(9000);
  std::uniform_real_distribution<float> near(0.0F, 60.0F);
  for (std::size_t k = 0; k < flakes.size(); ++k) {
    const float dx = near(random_), dy = near(random_);
    // Every third flake lies around the lower right corner, x 600 to 660 and y 430 to 490, across
    // both edges. The other 6000 crowd into about 60 x 60 pixels across the top edge, so a pixel
    // there is covered some twenty times and a wrong order shows.
    flakes[k] = k % 3 == 0 ? std::array<float, 2>{600.0F + dx, 430.0F + dy} : std::array<float, 2>{100 + dx, dy - 10};
  }
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE(frame);
    Clear(0xFF000000U);
    device_->BeginScene();
    SetTexture(backdrop);
    Draw(kBackdropQuad);
    // The names refer to the stored positions, so the moves below carry over into the next frame.
    for (auto& [x, y] : flakes) {
      // Set again before each flake although it has not changed; the repeated call must make no
      // difference to the pixels.
      SetTexture(flake);
      Draw(FlakeQuad(x, y));
      // Sums of tenths in 32-bit floats, as motion leaves them.
      x += 0.1F * static_cast<float>(random_() % 11) - 0.5F;
      y += 0.3F;
    }
    device_->EndScene();
    device_->ShowCursor(0);
    Present();
  }
}

TEST_F(KeptQuads, ATextureChangeBetweenKeptQuadsKeepsTheirOrder) {
  const auto red = TextureOf(2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000U));
  const auto keyedBlue = TextureOf(2, 2, {0xFF0000FFU, 0, 0, 0xFF0000FFU});
  Clear(0xFF000000U);
  device_->BeginScene();
  for (int k = 0; k < 3; ++k) {
    SetTexture(red);
    Draw(FlakeQuad(50, 50));
    SetTexture(keyedBlue);
    Draw(FlakeQuad(50, 50));
    // Its top edge is at 50.25 - 2 = 48.25, below row 48, so it overlaps the flakes at (50, 50)
    // but leaves the row checked below alone.
    Draw(FlakeQuad(51.5F, 50.25F));
  }
  SetTexture(red);
  // No later draw or texture change follows this flake, so ending the scene and reading the buffer
  // must be enough to bring it out.
  Draw(FlakeQuad(60, 60));
  device_->EndScene();
  ExpectBackAsDrawn("after the scene");
  // The blue flake came last at (50, 50): blue where its texels are opaque,
  // the red one under its clear texels.
  EXPECT_EQ(At(48, 48), 0x001F);
  // Pixels are 16 bits with red in the top five and blue in the bottom five, so pure red reads
  // 0xF800 and pure blue 0x001F.
  EXPECT_EQ(At(50, 48), 0xF800);
  EXPECT_EQ(At(60, 60), 0xF800);
  Present();
}

TEST_F(KeptQuads, AFailingDrawFailsInItsOwnCallAndTheKeptQuadsAreStillDrawn) {
  const auto flake = KeyedFlake();
  Clear(0xFF102030U);
  device_->BeginScene();
  SetTexture(flake);
  // The flakes are 4 pixels wide and 6 apart, so they do not touch. They may still be waiting when
  // the failing calls below arrive.
  for (int k = 0; k < 10; ++k) Draw(FlakeQuad(20.0F + 6.0F * static_cast<float>(k), 30.5F));
  const auto quad = FlakeQuad(200, 200);
  // Each call has one thing wrong: a stride of 28, no data, no triangles, an unknown primitive
  // type. The error must come from the call itself, not from a later one that draws what was kept.
  EXPECT_EQ(StatusOfDraw(D3DPT_TRIANGLESTRIP, 2, quad.data(), 28), D3DERR_INVALIDCALL);
  EXPECT_EQ(StatusOfDraw(D3DPT_TRIANGLESTRIP, 2, nullptr, 32), D3DERR_INVALIDCALL);
  EXPECT_EQ(StatusOfDraw(D3DPT_TRIANGLESTRIP, 0, quad.data(), 32), D3DERR_INVALIDCALL);
  EXPECT_EQ(StatusOfDraw(99, 2, quad.data(), 32), D3DERR_INVALIDCALL);
  ExpectBackAsDrawn("after the failed calls");
  // The flake's corner is at 20 - 2 = 18 and 30.5 - 2 = 28.5, so its first row of pixels is 29.
  EXPECT_EQ(At(18, 29), 0xFFFF);  // the first flake is there
  // These reach from 31.25 to 35.25 and share row 32 with the first ten, so the quads kept before
  // and after the failures must also come out in order.
  for (int k = 0; k < 10; ++k) Draw(FlakeQuad(20.0F + 6.0F * static_cast<float>(k), 33.25F));
  device_->EndScene();
  EXPECT_EQ(StatusOfDraw(D3DPT_TRIANGLESTRIP, 2, quad.data(), 32), D3DERR_INVALIDCALL);  // outside a scene
  ExpectBackAsDrawn("after the scene");
  Present();
}

TEST_F(KeptQuads, ANewTextureWhereAnEarlierOneWasGetsItsOwnTexels) {
  // The device may keep what it worked out for a texture; a texture made
  // after the earlier one was let go must not be taken for it.
  Clear(0xFF000000U);
  device_->BeginScene();
  const std::uint32_t colours[] = {0xFFFF0000U, 0xFF00FF00U, 0xFF0000FFU, 0xFFFFFF00U};
  for (int k = 0; k < 4; ++k) {
    auto texture = TextureOf(2, 2, std::vector<std::uint32_t>(4, colours[k]));
    SetTexture(texture);
    // Ten pixels apart, so no flake covers another and each colour can still be checked at the
    // end.
    Draw(FlakeQuad(100.0F + 10.0F * static_cast<float>(k), 100));
    // Drops the references held by the device's texture stage and by context_. With the reset
    // below the memory may be freed, and the next texture may get the same address, where a lookup
    // by address alone would find the old colours.
    SetTexture(nullptr);
    texture.reset();
  }
  device_->EndScene();
  ExpectBackAsDrawn("after the scene");
}

}  // namespace
}  // namespace vintrel::test
