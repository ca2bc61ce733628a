// Over a run of frames the device defers and reuses work (the backdrop image,
// copying back only what flakes changed). Every frame it presents must equal
// the frame composed from scratch, step by step, with flip semantics.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "device_fixture.h"
#include "step_by_step.h"

namespace vintrel::test {
namespace {

using software_device::DrawContext;

class FrameSequence : public DeviceTest {
 protected:
  void Clear(std::uint32_t argb) {
    ClearTo(argb);
    reference_.Clear(argb);
  }
  void ClearRect(const D3DRECT& rect, std::uint32_t argb) {
    device_->Clear(1, &rect, D3DCLEAR_TARGET, argb, 1.0F, 0);
    reference_.ClearRect(rect, argb);
  }
  void Draw(const std::shared_ptr<SoftwareTexture>& texture, const std::array<VertexRecord, 4>& quad) {
    DrawWith(texture, quad);
    reference_.Draw(DrawContext{texture.get(), {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, D3DCULL_CCW}, quad);
  }
  void Present() {
    device_->Present(nullptr, nullptr, 0, nullptr);
    reference_.Present();
    ASSERT_EQ(device_->LastPresented().Pixels, reference_.Presented().Pixels) << "frame " << frame_;
    ++frame_;
  }
  void ExpectBackAsComposed() { ASSERT_EQ(Back().Pixels, reference_.Back().Pixels) << "frame " << frame_; }

  // One frame as the saver composes it.
  void SaverFrame(const std::shared_ptr<SoftwareTexture>& backdrop, const std::vector<std::array<float, 2>>& flakes,
                  std::uint32_t clear = 0xFF000000U) {
    Clear(clear);
    device_->BeginScene();
    Draw(backdrop, kBackdropQuad);
    for (const auto& [x, y] : flakes) Draw(flake_, FlakeQuad(x, y));
    device_->EndScene();
    device_->ShowCursor(0);
    Present();
  }

  std::vector<std::array<float, 2>> Flakes(std::size_t count) {
    std::uniform_real_distribution<float> xs(-3.0F, 643.0F), ys(-3.0F, 483.0F);
    std::vector<std::array<float, 2>> flakes(count);
    for (auto& flake : flakes) flake = {xs(random_), ys(random_)};
    return flakes;
  }

  static std::shared_ptr<SoftwareTexture> Backdrop(std::uint32_t seed, bool opaque = true) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> texels(64 * 48);
    for (auto& texel : texels) texel = static_cast<std::uint32_t>(random()) | (opaque ? 0xFF000000U : 0);
    return TextureOf(64, 48, texels);
  }

  StepByStep reference_;
  std::shared_ptr<SoftwareTexture> flake_ = TextureOf(2, 2, {0xFFFFFFFFU, 0, 0x80FFFFFFU, 0xFFFFFFFFU});
  std::mt19937 random_{7};
  int frame_ = 0;
};

TEST_F(FrameSequence, SaverFramesWithFewAndManyFlakes) {
  const auto backdrop = Backdrop(1);
  for (const std::size_t count : {0U, 1U, 100U, 25000U, 100U, 3U}) {
    SCOPED_TRACE(count);
    for (int k = 0; k < 3; ++k) SaverFrame(backdrop, Flakes(count));
  }
}

TEST_F(FrameSequence, ChangingTheBackdropOrTheClearColour) {
  const auto first = Backdrop(1), second = Backdrop(2), translucent = Backdrop(3, false);
  SaverFrame(first, Flakes(50));
  SaverFrame(second, Flakes(50));
  SaverFrame(first, Flakes(50));
  SaverFrame(first, Flakes(50), 0xFF00FF00U);
  SaverFrame(translucent, Flakes(50));
  SaverFrame(translucent, Flakes(50), 0xFFFF0000U);
  SaverFrame(first, Flakes(50));
}

TEST_F(FrameSequence, FramesThatDoNotStartWithAClearKeepTheOlderBuffer) {
  const auto backdrop = Backdrop(1);
  SaverFrame(backdrop, Flakes(30));
  SaverFrame(backdrop, Flakes(30));
  // No clear: drawn over the frame presented two frames ago.
  device_->BeginScene();
  for (const auto& [x, y] : Flakes(30)) Draw(flake_, FlakeQuad(x, y));
  device_->EndScene();
  Present();
  SaverFrame(backdrop, Flakes(30));
}

TEST_F(FrameSequence, OtherDrawsAndPartialClearsBetweenTheSteps) {
  const auto backdrop = Backdrop(1);
  SaverFrame(backdrop, Flakes(20));
  // The first draw after the clear is a flake, not the backdrop.
  Clear(0xFF000000U);
  device_->BeginScene();
  Draw(flake_, FlakeQuad(100, 100));
  Draw(backdrop, kBackdropQuad);
  device_->EndScene();
  Present();
  // A partial clear, and the back buffer looked at in the middle of a scene.
  Clear(0xFF000000U);
  device_->BeginScene();
  Draw(backdrop, kBackdropQuad);
  ExpectBackAsComposed();
  ClearRect(D3DRECT{100, 100, 300, 200}, 0xFF0000FFU);
  for (const auto& [x, y] : Flakes(20)) Draw(flake_, FlakeQuad(x, y));
  ExpectBackAsComposed();
  device_->EndScene();
  Present();
  SaverFrame(backdrop, Flakes(20));
  SaverFrame(backdrop, Flakes(20));
}

}  // namespace
}  // namespace vintrel::test
