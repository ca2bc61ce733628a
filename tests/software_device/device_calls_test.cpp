// The composing device's calls: what it accepts, what it refuses as Direct3D 8
// refuses it, and what reaches the presenter.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device_fixture.h"
#include "platform/error.h"

namespace vintrel::test {
namespace {

// Turns the outcome of a call into a number that a table can compare: the error's status, or 0
// when nothing is thrown. An error with an empty description fails the test here but still yields
// its number, and an exception of another type passes through.
std::int32_t StatusOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    EXPECT_FALSE(error.Description().empty());
    return error.Number();
  }
  return 0;
}

TEST(SoftwareDeviceCreation, HonoursOnlyTheSaversDisplay) {
  const struct {
    const char* Name;
    std::function<void(D3DPRESENT_PARAMETERS&)> Change;
    std::int32_t Status;
  } cases[] = {
      {"as the saver asks", [](D3DPRESENT_PARAMETERS&) {}, 0},
      {"back buffer count 0 means one", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 0; }, 0},
      {"800 pixels wide", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 800; }, D3DERR_NOTAVAILABLE},
      {"600 pixels high", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferHeight = 600; }, D3DERR_NOTAVAILABLE},
      {"32-bit colour", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_A8R8G8B8; }, D3DERR_NOTAVAILABLE},
      {"unknown format", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_UNKNOWN; }, D3DERR_NOTAVAILABLE},
      {"two back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 2; }, D3DERR_NOTAVAILABLE},
      {"a depth buffer", [](D3DPRESENT_PARAMETERS& p) { p.EnableAutoDepthStencil = 1; }, D3DERR_NOTAVAILABLE},
      {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = 2; }, D3DERR_NOTAVAILABLE},
      {"four back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
      {"no swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = 0; }, D3DERR_INVALIDCALL},
      {"unknown flags", [](D3DPRESENT_PARAMETERS& p) { p.Flags = 0x100; }, D3DERR_INVALIDCALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fresh parameters for each row, so one change is tested at a time. The refusal has to come
    // from the constructor, since the call does nothing but make the device and let it go.
    D3DPRESENT_PARAMETERS parameters = SaverParameters();
    c.Change(parameters);
    EXPECT_EQ(StatusOf([&] { SoftwareDevice device(parameters, nullptr); }), c.Status);
  }
}

class SoftwareDeviceCalls : public DeviceTest {};

TEST_F(SoftwareDeviceCalls, RefusesMisuseAsDirect3D8Does) {
  const auto quad = kBackdropQuad;
  const auto texture = TextureOf(1, 1, {0xFFFFFFFFU});
  // A Direct3DTexture8 that is not a SoftwareTexture, to play the part of a texture this device
  // did not make.
  class ForeignTexture final : public Direct3DTexture8 {};
  const D3DRECT rect{0, 0, 1, 1};
  const RECT screen{0, 0, 640, 480};
  SoftwareDevice& d = *device_;
  // Wraps a call so that it runs inside a scene of its own. The result outlives this helper's
  // argument and so holds a copy of `call`.
  auto inScene = [&](const std::function<void()>& call) {
    return [&d, call] {
      d.BeginScene();
      try {
        // The rows share one device. If a refusal left the scene open, the next row's BeginScene
        // would be refused too, and rows meant for outside a scene would run inside one. The
        // rethrow lets StatusOf see the status.
        call();
      } catch (...) {
        d.EndScene();
        throw;
      }
      d.EndScene();
    };
  };
  // Rows keep the other rules while breaking one, by an open scene or the 32-byte stride for
  // instance, so that the status can be laid to the rule named. The quad has four vertices, so the
  // row with 65536 primitives has to be refused before its vertices are read.
  const struct {
    const char* Name;
    std::function<void()> Call;
  } cases[] = {
      {"nested BeginScene", inScene([&] { d.BeginScene(); })},
      {"EndScene without BeginScene", [&] { d.EndScene(); }},
      {"DrawPrimitiveUP outside a scene", [&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 32); }},
      {"Present inside a scene", inScene([&] { d.Present(nullptr, nullptr, 0, nullptr); })},
      {"Present of a source rectangle", [&] { d.Present(&screen, nullptr, 0, nullptr); }},
      {"Present to another window", [&] { d.Present(nullptr, nullptr, 1234, nullptr); }},
      {"unknown vertex format", [&] { d.SetVertexShader(0x144); }},
      {"stride of another format", inScene([&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 28); })},
      {"no primitives", inScene([&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, quad.data(), 32); })},
      {"negative primitives", inScene([&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, -1, quad.data(), 32); })},
      {"too many primitives", inScene([&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 65536, quad.data(), 32); })},
      {"no vertices", inScene([&] { d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 32); })},
      {"point list", inScene([&] { d.DrawPrimitiveUP(1, 2, quad.data(), 32); })},
      {"unknown primitive type", inScene([&] { d.DrawPrimitiveUP(99, 2, quad.data(), 32); })},
      {"texture stage 8", [&] { d.SetTexture(8, texture); }},
      {"negative texture stage", [&] { d.SetTexture(-1, texture); }},
      {"a texture of another device", [&] { d.SetTexture(0, std::make_shared<ForeignTexture>()); }},
      {"clear of rectangles not given", [&] { d.Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0F, 0); }},
      {"clear count 0 with rectangles", [&] { d.Clear(0, &rect, D3DCLEAR_TARGET, 0, 1.0F, 0); }},
      {"clear of the missing depth buffer", [&] { d.Clear(0, nullptr, D3DCLEAR_TARGET | 2, 0, 1.0F, 0); }},
      {"clear with no flags", [&] { d.Clear(0, nullptr, 0, 0, 1.0F, 0); }},
      {"unsupported blend factor", [&] { d.SetRenderState(D3DRS_SRCBLEND, 3); }},
      {"unknown cull mode", [&] { d.SetRenderState(D3DRS_CULLMODE, 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(StatusOf(c.Call), D3DERR_INVALIDCALL);
  }
}

TEST_F(SoftwareDeviceCalls, DrawingNeedsAVertexFormatFirst) {
  // The fixture's device already has its vertex format set, so a new one is needed to reach the
  // state before that call.
  SoftwareDevice device(SaverParameters(), nullptr);
  device.BeginScene();
  EXPECT_EQ(StatusOf([&] { device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kBackdropQuad.data(), 32); }),
            D3DERR_INVALIDCALL);
  device.EndScene();
}

TEST_F(SoftwareDeviceCalls, ARefusedCallLeavesTheSceneAsItWas) {
  device_->BeginScene();
  EXPECT_THROW(device_->BeginScene(), Error);
  // Still inside the first scene: drawing works, one EndScene closes it.
  device_->SetTexture(0, TextureOf(1, 1, {0xFFFFFFFFU}));
  EXPECT_NO_THROW(Draw(kBackdropQuad));
  EXPECT_NO_THROW(device_->EndScene());
  // Had the refused BeginScene been counted as a second scene, this EndScene would close it
  // instead of failing.
  EXPECT_THROW(device_->EndScene(), Error);
}

TEST_F(SoftwareDeviceCalls, ShowCursorReturnsThePreviousVisibilityAndTellsThePresenter) {
  EXPECT_EQ(device_->ShowCursor(0), 1);  // the cursor starts visible
  EXPECT_EQ(device_->ShowCursor(0), 0);
  EXPECT_EQ(device_->ShowCursor(1), 0);
  // 5 counts as visible, like 1. The presenter hears of all four calls, including the second and
  // the fourth, which change nothing.
  EXPECT_EQ(device_->ShowCursor(5), 1);
  EXPECT_EQ(log_->CursorCalls, (std::vector<bool>{false, false, true, true}));
}

TEST_F(SoftwareDeviceCalls, ShowCursorNeverThrows) {
  class FailingPresenter final : public software_device::FramePresenter {
   public:
    void PresentFrame(const Frame&) override {}
    void SetCursorVisible(bool) override { throw Error(E_FAIL_STATUS, "no cursor"); }
  };
  SoftwareDevice device(SaverParameters(), std::make_unique<FailingPresenter>());
  EXPECT_EQ(device.ShowCursor(0), 1);
  // The 0 shows that the first call took effect in the device although its presenter threw.
  EXPECT_EQ(device.ShowCursor(1), 0);
}

TEST_F(SoftwareDeviceCalls, PresentHandsTheFinishedFrameToThePresenter) {
  ClearTo(0xFFFF0000U);
  device_->Present(nullptr, nullptr, 0, nullptr);
  ClearTo(0xFF0000FFU);
  device_->Present(nullptr, nullptr, 0, nullptr);
  // Asserted, because the lines below index both frames. The log holds copies, so the red frame is
  // still red after the blue one was presented.
  ASSERT_EQ(log_->Frames.size(), 2U);
  EXPECT_EQ(PixelAt(log_->Frames[0], 320, 240), 0xF800);
  EXPECT_EQ(PixelAt(log_->Frames[1], 639, 479), 0x001F);
  EXPECT_EQ(device_->LastPresented().Pixels, log_->Frames[1].Pixels);
}

TEST_F(SoftwareDeviceCalls, PresentWithoutAPresenterStillFlips) {
  SoftwareDevice device(SaverParameters(), nullptr);
  // Before the first Present the last presented frame reads as black. The white clear then goes to
  // the back buffer and is seen here only after the flip.
  EXPECT_EQ(PixelAt(device.LastPresented(), 0, 0), 0);
  device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFU, 1.0F, 0);
  device.Present(nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(PixelAt(device.LastPresented(), 0, 0), 0xFFFF);
}

TEST_F(SoftwareDeviceCalls, OtherRenderStatesAreAcceptedAndChangeNothing) {
  ClearTo(0xFF000000U);
  // Both states are set before the draw, so an effect on it would show in the green pixel: 0xFF
  // narrowed to six bits is 63, and 63 << 5 is 0x07E0.
  device_->SetRenderState(7, 1);   // depth test: there is no depth buffer
  device_->SetRenderState(29, 0);  // specular off, its default
  device_->BeginScene();
  DrawWith(TextureOf(1, 1, {0xFF00FF00U}), Quad(0, 0, 2, 2));
  device_->EndScene();
  EXPECT_EQ(At(0, 0), 0x07E0);
}

}  // namespace
}  // namespace vintrel::test
