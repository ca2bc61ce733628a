// The device tells its presenter where each frame differs from the one
// before. A presenter that redraws only there must end up showing exactly
// the frame, every frame: a missed pixel would stay stale on screen.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "device_fixture.h"

namespace vintrel::test {
namespace {

using software_device::FrameRect;

struct Screen {
  Frame Shown;
  int WholeFrames = 0;
  int Patches = 0;
};

// Copies only what it is told changed.
class PatchingPresenter final : public software_device::FramePresenter {
 public:
  explicit PatchingPresenter(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {}
  void PresentFrame(const Frame& frame) override {
    screen_->Shown = frame;
    ++screen_->WholeFrames;
  }
  void PresentChanges(const Frame& frame, std::span<const FrameRect> changed) override {
    for (const FrameRect& rect : changed) {
      ASSERT_TRUE(rect.X0 >= 0 && rect.Y0 >= 0 && rect.X1 <= Frame::kWidth && rect.Y1 <= Frame::kHeight);
      for (int y = rect.Y0; y < rect.Y1; ++y) {
        for (int x = rect.X0; x < rect.X1; ++x) {
          const auto i = static_cast<std::size_t>(y * Frame::kWidth + x);
          screen_->Shown.Pixels[i] = frame.Pixels[i];
        }
      }
    }
    ++screen_->Patches;
  }
  void SetCursorVisible(bool) override {}

 private:
  std::shared_ptr<Screen> screen_;
};

class PresentedChanges : public ::testing::Test {
 protected:
  PresentedChanges() : device_(SaverParameters(), std::make_unique<PatchingPresenter>(screen_)) {
    device_.SetVertexShader(452);
    device_.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_.SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
  }

  void DrawWith(const std::shared_ptr<SoftwareTexture>& texture, const std::array<VertexRecord, 4>& quad) {
    device_.SetTexture(0, texture);
    device_.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 32);
  }

  void Present() {
    device_.Present(nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(screen_->Shown.Pixels, device_.LastPresented().Pixels) << "frame " << frame_;
    ++frame_;
  }

  // One frame as the saver composes it, the flakes moved on a little.
  void SaverFrame(const std::shared_ptr<SoftwareTexture>& backdrop, std::vector<std::array<float, 2>>& flakes,
                  std::uint32_t clear = 0xFF000000U) {
    device_.Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0F, 0);
    device_.BeginScene();
    DrawWith(backdrop, kBackdropQuad);
    for (auto& [x, y] : flakes) {
      DrawWith(flake_, FlakeQuad(x, y));
      x += 0.1F * static_cast<float>(random_() % 11) - 0.5F;
      y += 0.3F;
      if (y > 484) y -= 490;
    }
    device_.EndScene();
    device_.ShowCursor(0);
    Present();
  }

  std::vector<std::array<float, 2>> Flakes(std::size_t count) {
    std::uniform_real_distribution<float> xs(-3.0F, 643.0F), ys(-3.0F, 483.0F);
    std::vector<std::array<float, 2>> flakes(count);
    for (auto& flake : flakes) flake = {xs(random_), ys(random_)};
    return flakes;
  }

  std::shared_ptr<SoftwareTexture> Backdrop(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> texels(64 * 48);
    for (auto& texel : texels) texel = static_cast<std::uint32_t>(random()) | 0xFF000000U;
    return TextureOf(64, 48, texels);
  }

  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
  SoftwareDevice device_;
  std::shared_ptr<SoftwareTexture> flake_ = TextureOf(2, 2, {0xFFFFFFFFU, 0, 0x80FFFFFFU, 0xFFFFFFFFU});
  std::mt19937 random_{11};
  int frame_ = 0;
};

TEST_F(PresentedChanges, SaverFramesShowExactlyTheFrameWhereverFlakesMove) {
  const auto backdrop = Backdrop(1);
  for (const std::size_t count : {100U, 1U, 0U, 2000U, 30000U, 100U}) {
    SCOPED_TRACE(count);
    auto flakes = Flakes(count);
    for (int k = 0; k < 8; ++k) SaverFrame(backdrop, flakes);
  }
  // Otherwise the test would prove nothing about the changes told.
  EXPECT_GT(screen_->Patches, 20);
}

TEST_F(PresentedChanges, OtherBackdropsClearsAndDrawsBetweenTheFrames) {
  const auto first = Backdrop(1), second = Backdrop(2);
  auto flakes = Flakes(50);
  SaverFrame(first, flakes);
  SaverFrame(first, flakes);
  SaverFrame(second, flakes);
  SaverFrame(second, flakes);
  SaverFrame(second, flakes, 0xFF00FF00U);
  SaverFrame(second, flakes);
  // A frame that starts with no clear, over the frame shown two frames ago,
  // with a partial clear and a large quad drawn the general way.
  device_.BeginScene();
  const D3DRECT rect{100, 100, 300, 200};
  device_.Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FFU, 1.0F, 0);
  DrawWith(first, Quad(300.5F, 20.25F, 420, 130));
  for (const auto& [x, y] : Flakes(30)) DrawWith(flake_, FlakeQuad(x, y));
  device_.EndScene();
  Present();
  for (int k = 0; k < 4; ++k) SaverFrame(second, flakes);
  EXPECT_GT(screen_->Patches, 0);
}

}  // namespace
}  // namespace vintrel::test
