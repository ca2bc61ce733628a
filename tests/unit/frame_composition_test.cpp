// One frame and its error handling: a failing step is reported and the
// frame goes on; a lost device is passed over in silence.

#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace vintrel {
namespace {

class FrameTest : public SaverTest {
 protected:
  // Set-up as the run does it, for the given number of flakes.
  void SetUpSaver(std::int16_t flakes) {
    saver.lNumberOfFlakes = flakes;
    frmMainInspector::Flakes(saver).ReDim(0, flakes);
    ASSERT_EQ(saver.InitialiseEnvironment(), True);
    runtime.Log().Clear();
  }
  [[nodiscard]] std::vector<std::string> Steps() const {
    return Calls({"Device.Clear", "Device.BeginScene", "Device.EndScene", "Device.ShowCursor", "Device.Present",
                  "Runtime.MsgBox"});
  }
};

TEST_F(FrameTest, AFailedClearIsReportedAndTheFrameGoesOn) {
  SetUpSaver(2);
  runtime.Log().Fail("Device.Clear", E_FAIL_STATUS, "Clear failed");
  saver.Animate();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"-2147467259Clear failed Error in Animate Module."});
  EXPECT_EQ(runtime.messageBoxes[0].title, "SCRNSAVE:Vintrel");
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 3);
  EXPECT_EQ(runtime.World().framesPresented, 1);
}

TEST_F(FrameTest, ALostDeviceIsPassedOverWithoutAMessageFrameAfterFrame) {
  SetUpSaver(1);
  // A lost device fails what it can't do; the rest goes on as usual.
  for (const char* call : {"Device.Clear", "Device.Present"}) {
    runtime.Log().Fail(call, D3DERR_DEVICELOST, "D3DERR_DEVICELOST", 1, 0);
  }
  saver.Animate();
  saver.Animate();
  EXPECT_TRUE(runtime.messageBoxes.empty());
  EXPECT_EQ(runtime.Log().Count("Device.Present"), 2);
  EXPECT_EQ(runtime.Log().Count("Device.ShowCursor(0)"), 2);
}

TEST_F(FrameTest, ALostDeviceInsideDrawFlakesIsReportedLikeAnyOtherError) {
  SetUpSaver(3);
  // The backdrop is the first draw; flake 2 is the third.
  runtime.Log().Fail("Device.DrawPrimitiveUP", D3DERR_DEVICELOST, "Device lost ", 3);
  saver.Animate();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Device lost in DrawFlakes"});
  // Flakes 2 and 3 are left undrawn; the scene still ends and is presented.
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 3);
  EXPECT_EQ(runtime.World().framesPresented, 1);
  // The next frame starts again from flake 1.
  saver.Animate();
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 3 + 4);
  EXPECT_EQ(Prompts().size(), 1U);
}

TEST_F(FrameTest, AnIndexOutsideTheFieldEndsTheFlakePassSilently) {
  SetUpSaver(6);
  saver.lNumberOfFlakes = 10;  // flakes 7 to 10 lie outside the field
  saver.Animate();
  // The motion step reports each of its failing steps; drawing stops at 7
  // without a word.
  EXPECT_EQ(Prompts(), std::vector<std::string>(4 * 3, "Error in MoveFlake Module."));
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 1 + 6);
  EXPECT_EQ(runtime.Log().Count("Device.EndScene"), 1);
  EXPECT_EQ(runtime.World().framesPresented, 1);
}

TEST_F(FrameTest, TheCursorIsHiddenAndTheFramePresentedWhateverFailedBefore) {
  SetUpSaver(1);
  runtime.Log().Fail("Device.BeginScene", D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL");
  saver.Animate();
  EXPECT_EQ(Steps(), (std::vector<std::string>{
                         "Device.Clear(0, null, 1, 0x00000000, 1, 0)",
                         "Device.BeginScene",
                         "Runtime.MsgBox(-2005530516D3DERR_INVALIDCALL Error in Animate Module.)",
                         // Outside a scene the draws fail too, each reported on its own.
                         "Runtime.MsgBox(-2005530516D3DERR_INVALIDCALL Error in Animate Module.)",
                         "Runtime.MsgBox(D3DERR_INVALIDCALLin DrawFlakes)",
                         "Device.EndScene",
                         "Runtime.MsgBox(-2005530516D3DERR_INVALIDCALL Error in Animate Module.)",
                         "Device.ShowCursor(0)",
                         "Device.Present(null, null, 0, null)",
                     }));
}

TEST_F(FrameTest, AFailedPresentEndsTheCallAndTheNextFrameIsWhole) {
  SetUpSaver(1);
  runtime.Log().Fail("Device.Present", E_FAIL_STATUS, " present failed");
  saver.Animate();
  saver.Animate();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"-2147467259 present failed Error in Animate Module."});
  EXPECT_EQ(runtime.Log().Count("Device.Present"), 2);
  EXPECT_EQ(runtime.World().framesPresented, 1);
}

TEST_F(FrameTest, DeviceStatesStayAsSetUpLeftThem) {
  SetUpSaver(2);
  saver.Animate();
  EXPECT_EQ(runtime.World().vertexShader, 452);
  EXPECT_EQ(runtime.World().renderStates, (std::map<std::int32_t, std::int32_t>{{19, 5}, {20, 6}, {27, -1}}));
  EXPECT_EQ(runtime.World().boundTexture, "flake.bmp");
  EXPECT_TRUE(runtime.World().cursorHidden);
}

}  // namespace
}  // namespace vintrel
