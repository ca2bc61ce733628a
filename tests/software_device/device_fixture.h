/*
 * Gives each test a fresh 640 x 480, 16-bit device and short ways to clear, draw and read pixels.
 * The device owns its presenter, so the presenter writes into a log that the fixture shares and
 * can still read. Drawing helpers go straight to the device and need a scene that the test has
 * opened, while the pixel readers look at the back buffer, without waiting for a Present.
 */
#pragma once
// A composing device set up as the saver sets it up, with a presenter that
// records what it is given.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/directx.h"
#include "platform/software_device/software_device.h"
#include "platform/software_device/software_texture.h"
#include "test_vertices.h"

namespace vintrel::test {

using software_device::Frame;
using software_device::SoftwareDevice;
using software_device::SoftwareTexture;

struct PresenterLog {
  std::vector<Frame> Frames;
  std::vector<bool> CursorCalls;
};

class RecordingPresenter final : public software_device::FramePresenter {
 public:
  explicit RecordingPresenter(std::shared_ptr<PresenterLog> log) : log_(std::move(log)) {}
  // Copies the frame, so later drawing cannot alter what was logged.
  void PresentFrame(const Frame& frame) override { log_->Frames.push_back(frame); }
  void SetCursorVisible(bool visible) override { log_->CursorCalls.push_back(visible); }

 private:
  std::shared_ptr<PresenterLog> log_;
};

inline D3DPRESENT_PARAMETERS SaverParameters() {
  D3DPRESENT_PARAMETERS p;
  p.BackBufferWidth = 640;
  p.BackBufferHeight = 480;
  p.BackBufferFormat = D3DFMT_R5G6B5;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  return p;
}

inline std::uint16_t PixelAt(const Frame& frame, int x, int y) {
  // Rows follow one another from the top: with 640 pixels a row, (320, 240) is entry 153920.
  // Coordinates are not checked, so they must lie on the screen.
  return frame.Pixels[static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x)];
}

inline std::shared_ptr<SoftwareTexture> TextureOf(std::int32_t width, std::int32_t height,
                                                  std::vector<std::uint32_t> argb) {
  return std::make_shared<SoftwareTexture>(Picture{width, height, std::move(argb)});
}

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest()
      : log_(std::make_shared<PresenterLog>()),
        device_(std::make_shared<SoftwareDevice>(SaverParameters(), std::make_unique<RecordingPresenter>(log_))) {
    device_->SetVertexShader(452);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
  }

  void ClearTo(std::uint32_t argb) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0F, 0); }

  template <std::size_t N>
  void Draw(const std::array<VertexRecord, N>& vertices, std::int32_t type = D3DPT_TRIANGLESTRIP) {
    // A list uses three vertices a triangle; a strip or fan gains one triangle with each vertex
    // after the second. Six vertices make two triangles as a list and four as a strip.
    const auto count = static_cast<std::int32_t>(type == D3DPT_TRIANGLELIST ? N / 3 : N - 2);
    device_->DrawPrimitiveUP(type, count, vertices.data(), 32);
  }

  void DrawWith(const std::shared_ptr<SoftwareTexture>& texture, const std::array<VertexRecord, 4>& quad) {
    device_->SetTexture(0, texture);
    Draw(quad);
  }

  const Frame& Back() const { return device_->BackBuffer(); }
  std::uint16_t At(int x, int y) const { return PixelAt(Back(), x, y); }

  // Declared before device_, because members are initialised in this order and device_ hands log_
  // to its presenter.
  std::shared_ptr<PresenterLog> log_;
  std::shared_ptr<SoftwareDevice> device_;
};

}  // namespace vintrel::test
