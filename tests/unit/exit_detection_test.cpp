// Which readings of the keyboard and the pointer end the run.

#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace vintrel {
namespace {

using fake::KeysDown;
using fake::Movement;

struct InputCase {
  const char* what;
  std::vector<DIMOUSESTATE> pointer;  // the first is the run's first reading
  std::vector<DIKEYBOARDSTATE> keyboard;
  int frames;  // 0: the run must not end by itself
};

TEST(ExitDetection, AnyKeyOrAnyChangeFromTheFirstPointerReadingEndsTheRun) {
  const InputCase cases[] = {
      {"nothing happens", {}, {}, 0},
      {"first key index", {}, {{}, KeysDown({0})}, 2},
      {"last key index", {}, {{}, {}, KeysDown({255})}, 3},
      {"a modifier alone", {}, {KeysDown({0x1D})}, 1},
      {"several keys", {}, {KeysDown({0x10, 0x11, 0x12})}, 1},
      {"pointer moves right", {Movement(0, 0), Movement(0, 0), Movement(1, 0)}, {}, 2},
      {"pointer moves up", {Movement(0, 0), Movement(0, -1)}, {}, 1},
      {"a button without movement", {Movement(0, 0), Movement(0, 0, 0, 0x80), Movement(0, 0, 0, 0x80)}, {}, 0},
      {"the wheel without movement", {Movement(0, 0), Movement(0, 0, -120)}, {}, 0},
      // A first reading that is not zero: a still pointer differs from it.
      {"first reading moved, then still", {Movement(3, 0), Movement(0, 0)}, {}, 1},
      {"first reading matched every time", std::vector<DIMOUSESTATE>(12, Movement(3, 2)), {}, 0},
      {"matched on one axis only", {Movement(3, 2), Movement(3, 2), Movement(3, 0)}, {}, 2},
  };
  for (const auto& c : cases) {
    fake::FakeRuntime runtime;
    runtime.World().mouseReadings.assign(c.pointer.begin(), c.pointer.end());
    runtime.World().keyboardReadings.assign(c.keyboard.begin(), c.keyboard.end());
    // After 10 passes the run is stopped from outside.
    Module1 program(runtime);
    runtime.onEventPumpPass[10] = [&] { runtime.CloseWindow(program.MainForm()); };
    EXPECT_EQ(runtime.ExitStatus(RunVintrel(runtime, program)), kExitNormal) << c.what;
    EXPECT_EQ(runtime.World().framesPresented, c.frames == 0 ? 10 : c.frames) << c.what;
  }
}

TEST(ExitDetection, ChecksNeverSetTheRunGoingAgainAndKeepTheFirstReading) {
  fake::FakeRuntime runtime;
  Module1 program(runtime);
  frmMain& saver = program.MainForm();
  frmMainInspector::Flakes(saver).ReDim(0, 0);
  ASSERT_NE(saver.InitialiseEnvironment(), 0);
  saver.lLastMouseX = 4;
  saver.lLastMouseY = 4;
  runtime.World().mouseReadings = {Movement(4, 4), Movement(9, 9)};

  saver.bRunning = False;
  saver.CheckKeyboard();
  saver.CheckMouse();  // no change
  EXPECT_EQ(saver.bRunning, False);

  saver.bRunning = True;
  saver.CheckMouse();  // moved
  EXPECT_EQ(saver.bRunning, False);
  EXPECT_EQ(saver.lLastMouseX, 4);
  EXPECT_EQ(saver.lLastMouseY, 4);
}

}  // namespace
}  // namespace vintrel
