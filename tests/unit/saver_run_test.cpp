// The saver run on the test backend: set-up, the frame loop, tear-down and
// the end of the process, call by call.

#include <gtest/gtest.h>

#include <algorithm>

#include "saver_fixture.h"

namespace vintrel {
namespace {

using fake::KeysDown;
using fake::Movement;

// DirectInput's code for the Escape key. Other keys end a run as well: a test below does it with
// shift alone.
constexpr int kEscape = 0x01;

class SaverRunTest : public SaverTest {
 protected:
  // Values for the random sequence, then zeros.
  void PlayRandom(std::vector<float> values) {
    // The function owns the values and its place in them, so the sequence carries on from call to
    // call and outlives this method.
    runtime.Random().Replace([values = std::move(values), next = std::size_t{0}]() mutable {
      return next < values.size() ? values[next++] : 0.0F;
    });
  }
  // The readings before the last are left at their defaults, and a longer list is cut. Counting
  // starts at 1, since back() needs at least one reading.
  void PressKeyOnReading(int reading) {
    runtime.World().keyboardReadings.resize(static_cast<std::size_t>(reading));
    runtime.World().keyboardReadings.back() = KeysDown({kEscape});
  }
  [[nodiscard]] int Frames() { return runtime.World().framesPresented; }
  // Matches a whole log entry, arguments included, and gives an empty list when there is none. The
  // cast is needed because the log is reached through a runtime that isn't const.
  [[nodiscard]] std::vector<std::string> From(const std::string& first) const {
    const auto& entries = const_cast<fake::FakeRuntime&>(runtime).Log().Entries();
    const auto start = std::find(entries.begin(), entries.end(), first);
    return {start, entries.end()};
  }
};

// The whole set-up in order, with nothing left out, for a log compared from its first entry. The
// last call is the pointer's first reading, taken before any frame, which later readings are
// compared with.
const std::vector<std::string> kSetUpCalls = {
    "Runtime.Load(frmMain)",
    "Runtime.GetSetting(vintrel, Settings, Number of Snowflakes, 100)",
    "Runtime.Show(frmMain)",
    "Runtime.NewDirectX8",
    "DirectX8.Direct3DCreate",
    "Runtime.NewD3DX8",
    "DirectX8.DirectInputCreate",
    "DirectInput8.CreateDevice(GUID_SysKeyboard)",
    "DirectInput8.CreateDevice(GUID_SysMouse)",
    "Keyboard.SetCommonDataFormat(1)",
    "Keyboard.SetCooperativeLevel(1001, 10)",
    "Keyboard.Acquire",
    "Mouse.SetCommonDataFormat(2)",
    "Mouse.SetCooperativeLevel(1001, 10)",
    "Mouse.Acquire",
    "Direct3D8.CreateDevice(0, 1, 1001, 32, {640x480 format 23 buffers 1 multisample 0 swap 2 window 0 windowed 0 "
    "depth 0/0 flags 0 rate 0 interval 0})",
    "Device.SetVertexShader(452)",
    "Device.SetRenderState(19, 5)",
    "Device.SetRenderState(20, 6)",
    "Device.SetRenderState(27, -1)",
    "D3DX8.CreateTextureFromFile(Device, C:\\Saver\\vintrel.bmp)",
    "D3DX8.CreateTextureFromFileEx(Device, C:\\Saver\\flake.bmp, 2, 2, -1, 0, 0, 1, 2, 2, 0xFFFF0000, null, null)",
    "Mouse.GetDeviceStateMouse",
};

// Shared by the tests that end a run by a key, by closing the window or with failing Unacquire
// calls: the way out must be the same for each.
const std::vector<std::string> kTearDownCalls = {
    "Keyboard.Unacquire", "Mouse.Unacquire", "DirectInput8.Release", "Texture vintrel.bmp.Release",
    "D3DX8.Release",      "Device.Release",  "Direct3D8.Release",    "DirectX8.Release",
    "Runtime.End",
};

TEST_F(SaverRunTest, SetUpOneFrameWithTwoFlakesAndTearDownCallByCall) {
  StoreFlakeCount("2");
  // Scatter: flake 1 at (321, 101), flake 2 at (1, 400); then the jitter of
  // the first frame flips flake 1 and leaves flake 2.
  PlayRandom({0.5F, 0.25F, 0.0F, 0.99999994F, 0.75F, 0.25F});
  // The very first reading holds a key. The frame is drawn and presented before the keyboard is
  // read, so exactly one frame is logged.
  runtime.World().keyboardReadings = {KeysDown({kEscape})};

  RunProcess("/s");

  std::vector<std::string> expected = kSetUpCalls;
  const std::vector<std::string> frame = {
      "Device.Clear(0, null, 1, 0x00000000, 1, 0)",
      "Device.BeginScene",
      "Device.SetTexture(0, vintrel.bmp)",
      "Device.DrawPrimitiveUP(5, 2, [10,10 0,0 640,10 1,0 10,480 0,1 640,480 1,1], 32)",
      "Device.SetTexture(0, flake.bmp)",
      "Device.DrawPrimitiveUP(5, 2, [319.1,99.3 0,0 323.1,99.3 1,0 319.1,103.3 0,1 323.1,103.3 1,1], 32)",
      "Device.SetTexture(0, flake.bmp)",
      // Flake 2 moved to 1.1, then onto the left margin at 5.
      "Device.DrawPrimitiveUP(5, 2, [3,398.3 0,0 7,398.3 1,0 3,402.3 0,1 7,402.3 1,1], 32)",
      "Device.EndScene",
      "Device.ShowCursor(0)",
      "Device.Present(null, null, 0, null)",
      "Keyboard.GetDeviceStateKeyboard",
      "Mouse.GetDeviceStateMouse",
      "Runtime.DoEvents",
  };
  expected.insert(expected.end(), frame.begin(), frame.end());
  expected.insert(expected.end(), kTearDownCalls.begin(), kTearDownCalls.end());

  const auto& entries = runtime.Log().Entries();
  // Stops here on a short log, since the range compared below would otherwise run past its end.
  ASSERT_GE(entries.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  // The flake texture and both input devices are given up with the process,
  // not by the tear-down: nothing after the end of the process releases them.
  EXPECT_EQ(entries.size(), expected.size());
  EXPECT_TRUE(runtime.ended);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(runtime.messageBoxes.empty());
}

TEST_F(SaverRunTest, WholeRunWithScriptedInputEndsOnAKeyPress) {
  StoreFlakeCount("3");
  // The pointer's first reading is some movement; later readings repeat it
  // (no change), with a button and the wheel on the way.
  runtime.World().mouseReadings = {Movement(2, -1), Movement(2, -1), Movement(2, -1, 120), Movement(2, -1, 0, 0x80),
                                   Movement(2, -1), Movement(2, -1)};
  PressKeyOnReading(5);

  // An empty command line runs the saver just as /s does.
  RunProcess("");

  // The key comes with the fifth reading and each frame takes one, so there are five frames. Each
  // draws the backdrop and three flakes. The pointer is read once more than the keyboard, for the
  // reading in the set-up.
  EXPECT_EQ(Frames(), 5);
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 5 * 4);
  EXPECT_EQ(runtime.Log().Count("Keyboard.GetDeviceStateKeyboard"), 5);
  EXPECT_EQ(runtime.Log().Count("Mouse.GetDeviceStateMouse"), 1 + 5);
  EXPECT_EQ(runtime.eventPumpPasses, 5);
  // The pass that saw the key still reads the pointer and pumps events once.
  const auto tail = From("Keyboard.Unacquire");
  EXPECT_EQ(tail.front(), "Keyboard.Unacquire");
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(kTearDownCalls.size())),
            kTearDownCalls);
  const auto& entries = runtime.Log().Entries();
  const auto unacquire = std::find(entries.begin(), entries.end(), "Keyboard.Unacquire");
  // Walks back from the first call of the tear-down: keyboard, pointer, events, in the order of
  // every pass. The key is acted on only once the pass is complete.
  EXPECT_EQ(*(unacquire - 1), "Runtime.DoEvents");
  EXPECT_EQ(*(unacquire - 2), "Mouse.GetDeviceStateMouse");
  EXPECT_EQ(*(unacquire - 3), "Keyboard.GetDeviceStateKeyboard");
  EXPECT_TRUE(runtime.messageBoxes.empty());
  EXPECT_EQ(exitCode, kExitNormal);
}

TEST_F(SaverRunTest, AKeyHeldAtTheStartGivesExactlyOneFrame) {
  // The key is already down at the first reading, which comes after the first frame, so the run
  // still shows one picture.
  runtime.World().keyboardReadings = {KeysDown({0x2A})};  // left shift alone
  RunProcess("/s");
  EXPECT_EQ(Frames(), 1);
  EXPECT_TRUE(runtime.ended);
  EXPECT_EQ(exitCode, kExitNormal);
}

TEST_F(SaverRunTest, StoredCountsAreRoundedHalfToEvenAndUnusableOnesMadeSafe) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"2.5", 2}, {"3.5", 4}, {"0", 0}, {"1000", 1000}, {"abc", 100}, {"", 100}, {"-5", 0}, {"99999", 32767},
  };
  for (const auto& [stored, flakes] : cases) {
    // A process of its own for each text: the log, the message boxes and the end of the process
    // would otherwise carry over from the case before.
    fake::FakeRuntime process;
    process.settings[{"vintrel", "Settings", "Number of Snowflakes"}] = stored;
    process.World().keyboardReadings = {KeysDown({kEscape})};
    Module1 module(process);
    EXPECT_EQ(process.ExitStatus(RunVintrel(process, module)), kExitNormal) << stored;
    EXPECT_EQ(module.MainForm().lNumberOfFlakes, flakes) << stored;
    // The field runs from 0 to the count, and the flakes use 1 upwards, so a count of 0 still
    // leaves a valid field.
    EXPECT_EQ(frmMainInspector::Flakes(module.MainForm()).UBound(), flakes) << stored;
    // One frame: the backdrop and one quad per flake.
    EXPECT_EQ(process.Log().Count("Device.DrawPrimitiveUP"), 1 + flakes) << stored;
    EXPECT_TRUE(process.messageBoxes.empty()) << stored;
  }
}

TEST_F(SaverRunTest, NothingStoredGivesAHundredFlakes) {
  // With no setting stored, the count is the default of 100 that the program passes to GetSetting.
  runtime.World().keyboardReadings = {KeysDown({kEscape})};
  RunProcess("/s");
  EXPECT_EQ(saver.lNumberOfFlakes, 100);
}

TEST_F(SaverRunTest, AStoreThatCannotBeReadGivesAWholeRunOfAHundredFlakes) {
  // The read itself fails here, rather than finding nothing. The run must fall back to the same
  // default and show no message box.
  runtime.Log().Fail("Runtime.GetSetting", 75, "Path/File access error: no home folder");
  // Nothing is pressed at the first reading, so the run goes on to a second frame, which shows
  // that it is a normal run.
  runtime.World().keyboardReadings = {KeysDown({}), KeysDown({kEscape})};
  RunProcess("/s");
  EXPECT_EQ(saver.lNumberOfFlakes, 100);
  EXPECT_EQ(Frames(), 2);
  EXPECT_TRUE(runtime.messageBoxes.empty());
  EXPECT_EQ(exitCode, kExitNormal);
}

TEST_F(SaverRunTest, WindowClosedFromTheEventPumpEndsTheRun) {
  // Each frame pumps events once, so closing at the third pass comes after three frames. No key is
  // scripted, so the closing alone ends the run.
  runtime.onEventPumpPass[3] = [this] { runtime.CloseWindow(saver); };
  RunProcess("/s");
  EXPECT_EQ(Frames(), 3);
  EXPECT_TRUE(runtime.ended);
  EXPECT_EQ(exitCode, kExitNormal);
  const auto tail = From("Runtime.Unload(frmMain)");
  ASSERT_FALSE(tail.empty());
  // The first entry of the tail is the unloading itself, so the tear-down is compared from the one
  // after it.
  EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.begin() + 1 + static_cast<std::ptrdiff_t>(kTearDownCalls.size())),
            kTearDownCalls);
}

// The two flags say how far the set-up got before the call failed, and are checked by counting
// calls that come after the device and the render states.
struct SetUpFailure {
  std::string call;
  std::int32_t status;
  std::string box;
  bool deviceMade;
  bool backdropLoaded;
};

TEST_F(SaverRunTest, AFailedSetUpShowsOneBoxAndEndsWithoutAFrame) {
  const SetUpFailure cases[] = {
      {"Keyboard.Acquire", DIERR_INPUTLOST, "Error Number Returned: -2147024866 Error Message: input lost", false,
       false},
      {"Direct3D8.CreateDevice", D3DERR_NOTAVAILABLE,
       "Error Number Returned: -2005530518 Error Message: no such mode", false, false},
      {"Device.SetRenderState", D3DERR_INVALIDCALL, "Error Number Returned: -2005530516 Error Message: bad state",
       true, false},
  };
  for (const auto& c : cases) {
    fake::FakeRuntime process;
    // The error's text is cut out of the box expected, so the two can't drift apart; "Message: "
    // is 9 characters long.
    const auto description = c.box.substr(c.box.find("Message: ") + 9);
    process.Log().Fail(c.call, c.status, description);
    Module1 module(process);
    EXPECT_EQ(process.ExitStatus(RunVintrel(process, module)), kExitSetUpFailed) << c.call;
    ASSERT_EQ(process.messageBoxes.size(), 1U) << c.call;
    EXPECT_EQ(process.messageBoxes[0].prompt, c.box);
    EXPECT_EQ(process.messageBoxes[0].title, "SCRNSAVE:Vintrel");
    EXPECT_EQ(process.World().framesPresented, 0) << c.call;
    EXPECT_EQ(process.Log().Count("Device.Clear"), 0) << c.call;
    // SetVertexShader is the first call on a new device, so its count shows whether there was one.
    EXPECT_EQ(process.Log().Count("Device.SetVertexShader"), c.deviceMade ? 1 : 0) << c.call;
    EXPECT_EQ(process.Log().Count("D3DX8.CreateTextureFromFile"), c.backdropLoaded ? 1 : 0) << c.call;
    EXPECT_TRUE(process.ended) << c.call;
    // The end must be logged once only, though the failure and the tear-down both lead to it.
    EXPECT_EQ(std::count(process.Log().Entries().begin(), process.Log().Entries().end(), "Runtime.End"), 1);
  }
}

TEST_F(SaverRunTest, AMissingFlakePictureKeepsTheBackdropAndScattersNothing) {
  // Only the second picture is taken away, so the set-up fails after the backdrop is loaded and
  // before the flakes are scattered.
  runtime.World().files.erase("C:\\Saver\\flake.bmp");
  StoreFlakeCount("5");
  RunProcess("/s");
  ASSERT_EQ(Prompts().size(), 1U);
  EXPECT_EQ(Prompts()[0], "Error Number Returned: -2147024894 Error Message: The picture file C:\\Saver\\flake.bmp "
                          "could not be opened.");
  EXPECT_EQ(Frames(), 0);
  // The backdrop was loaded and kept until the tear-down released it.
  EXPECT_EQ(runtime.Log().Count("D3DX8.CreateTextureFromFile"), 1);
  EXPECT_EQ(runtime.Log().Count("Texture vintrel.bmp.Release"), 1);
  EXPECT_FALSE(frmMainInspector::HasFlakeTexture(saver));
  // A scattered flake never has X = 0 here: even the random value 0 put flake 2 at 1 in the
  // call-by-call test. So 0 in all six places means that nothing was scattered.
  for (std::int32_t i = 0; i <= 5; ++i) {
    EXPECT_EQ(frmMainInspector::Flakes(saver)(i).X, 0.0F);
  }
  // The first pointer reading is still taken, then the tear-down runs.
  EXPECT_EQ(runtime.Log().Count("Mouse.GetDeviceStateMouse"), 1);
  EXPECT_GE(From("Keyboard.Unacquire").size(), kTearDownCalls.size());
  EXPECT_EQ(exitCode, kExitSetUpFailed);
}

TEST_F(SaverRunTest, AMissingBackdropLeavesTheFlakeTextureUnloaded) {
  // Both pictures are gone, yet there is a single box: the set-up stops at the backdrop and
  // doesn't try the flake picture.
  runtime.World().files.clear();
  RunProcess("/s");
  ASSERT_EQ(Prompts().size(), 1U);
  EXPECT_TRUE(Prompts()[0].starts_with("Error Number Returned: -2147024894 Error Message: "));
  EXPECT_EQ(runtime.Log().Count("D3DX8.CreateTextureFromFileEx"), 0);
  EXPECT_FALSE(frmMainInspector::HasFlakeTexture(saver));
  EXPECT_EQ(Frames(), 0);
  EXPECT_EQ(exitCode, kExitSetUpFailed);
}

TEST_F(SaverRunTest, SetUpFailingBeforeTheInputDevicesExistStillEnds) {
  // Direct3D is made before DirectInput, so at this failure neither the keyboard nor the pointer
  // exists yet.
  runtime.Log().Fail("DirectX8.Direct3DCreate", E_FAIL_STATUS, "no Direct3D");
  RunProcess("/s");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Error Number Returned: -2147467259 Error Message: no Direct3D"});
  // No pointer to read and nothing to unacquire: passed over.
  EXPECT_EQ(runtime.Log().Count("Mouse.GetDeviceStateMouse"), 0);
  EXPECT_EQ(runtime.Log().Count("Keyboard.Unacquire"), 0);
  // With no reading taken, the last position is still the 0 it started with.
  EXPECT_EQ(saver.lLastMouseX, 0);
  EXPECT_TRUE(runtime.ended);
  EXPECT_EQ(exitCode, kExitSetUpFailed);
}

TEST_F(SaverRunTest, AnInputDeviceThatCanNoLongerBeReadEndsTheRunQuietly) {
  const std::pair<std::string, int> cases[] = {
      {"Mouse.GetDeviceStateMouse", 1},  // the first reading: no frame at all
      {"Mouse.GetDeviceStateMouse", 3},
      {"Keyboard.GetDeviceStateKeyboard", 2},
  };
  for (const auto& [call, nth] : cases) {
    fake::FakeRuntime process;
    process.Log().Fail(call, DIERR_INPUTLOST, "input lost", nth, 0);
    Module1 module(process);
    // The pointer's first reading belongs to the set-up, so its third falls in frame 2; the
    // keyboard's second reading also falls in frame 2. A frame is presented before its readings,
    // so the frame of the failing one still counts.
    const int expectedFrames = call.starts_with("Mouse") ? nth - 1 : nth;
    // The first reading comes before the frame loop: the run never started.
    EXPECT_EQ(process.ExitStatus(RunVintrel(process, module)), expectedFrames == 0 ? kExitSetUpFailed : kExitNormal)
        << call << " " << nth;
    EXPECT_EQ(process.World().framesPresented, expectedFrames) << call << " " << nth;
    EXPECT_TRUE(process.messageBoxes.empty()) << call << " " << nth;
    // Losing the input doesn't skip the tear-down, which still gives the keyboard back once.
    EXPECT_EQ(process.Log().Count("Keyboard.Unacquire"), 1);
    EXPECT_TRUE(process.ended);
  }
}

TEST_F(SaverRunTest, TearDownCompletesWhenUnacquireFails) {
  runtime.Log().Fail("Keyboard.Unacquire", DIERR_NOTACQUIRED, "not acquired");
  runtime.Log().Fail("Mouse.Unacquire", DIERR_NOTACQUIRED, "not acquired");
  runtime.World().keyboardReadings = {KeysDown({kEscape})};
  RunProcess("/s");
  const auto tail = From("Keyboard.Unacquire");
  ASSERT_GE(tail.size(), kTearDownCalls.size());
  // A failing call is logged too, so the list is the same as in a run without failures; the calls
  // after the two that fail show that the tear-down went on.
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(kTearDownCalls.size())),
            kTearDownCalls);
  EXPECT_TRUE(runtime.messageBoxes.empty());
  EXPECT_EQ(std::count(runtime.Log().Entries().begin(), runtime.Log().Entries().end(), "Runtime.End"), 1);
  EXPECT_EQ(exitCode, kExitNormal);
}

TEST_F(SaverRunTest, AZeroCountShowsTheBackdropAloneAndInputStillEndsIt) {
  StoreFlakeCount("0");
  // The first reading is the starting position, the second, after frame 1, is unchanged, and the
  // third, after frame 2, has moved by 4 and ends the run.
  runtime.World().mouseReadings = {Movement(0, 0), Movement(0, 0), Movement(0, 4)};
  RunProcess("/s");
  EXPECT_EQ(Frames(), 2);
  // One draw for each of the two frames, which is the backdrop alone.
  EXPECT_EQ(runtime.Log().Count("Device.DrawPrimitiveUP"), 2);
  EXPECT_EQ(runtime.Log().Count("Device.SetTexture(0, flake.bmp)"), 0);
}

TEST_F(SaverRunTest, TwoRunsWithTheSameCountDrawTheSameFrames) {
  StoreFlakeCount("50");
  PressKeyOnReading(20);
  RunProcess("/s");
  fake::FakeRuntime second;
  second.settings = runtime.settings;
  second.World().keyboardReadings = runtime.World().keyboardReadings;
  // The list is copied after the first run, so it is set to 20 readings with the key last once
  // more, whatever that run left in it.
  second.World().keyboardReadings.resize(20);
  second.World().keyboardReadings.back() = KeysDown({kEscape});
  Module1 module(second);
  RunVintrel(second, module);
  // Each entry holds the corner positions as text, so equal logs mean that every flake was in the
  // same place in every frame. Neither run replaces the random source, so this rests on both
  // starting from the same sequence.
  EXPECT_EQ(second.Log().Only({"Device.DrawPrimitiveUP"}), runtime.Log().Only({"Device.DrawPrimitiveUP"}));
  EXPECT_EQ(second.World().framesPresented, 20);
}

}  // namespace
}  // namespace vintrel
