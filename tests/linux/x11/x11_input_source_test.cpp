// The X display's keyboard and pointer, driven for real with xdotool on a
// private Xvfb server.

#include "platform/linux/x11/x11_input_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "tests/support/test_display.h"

// Xlib's macros would clash with the names above: its header comes last.
#include <X11/Xlib.h>

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;

// Places in KeyBytes, not X key codes: the source translates what the server sends.
constexpr std::uint8_t kKeyA = 0x1E;
constexpr std::uint8_t kKeyLeftShift = 0x2A;

// Returns nothing because ASSERT_EQ needs a void function. A failed command ends only this helper,
// and the test that called it goes on. The command has finished on return, but its events may not
// have reached the source yet.
void Xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The server may take a moment to pass on what xdotool sent: read until the
// reading shows it, within a deadline.
template <typename Read, typename Shows>
auto ReadUntil(Read&& read, Shows&& shows) {
  // Past the deadline the last reading is returned even if it doesn't show what was awaited, so
  // callers still check it. Readings taken on the way are thrown away, along with any tap or
  // movement they used up.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  auto reading = read();
  while (!shows(reading) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    reading = read();
  }
  return reading;
}

class X11InputSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pointer is put at a known place before StartPointer, so a later move to 130, 90 has a
    // known size.
    Xdotool("mousemove 100 100");
    source.StartKeyboard();
    source.StartPointer();
  }

  X11InputSource source;
};

TEST_F(X11InputSourceTest, TheServerDeliversTaps) { EXPECT_TRUE(source.SeesTaps()); }

TEST_F(X11InputSourceTest, ATapBetweenTwoReadingsReadsAsDownOnce) {
  Xdotool("key a");
  const KeyBytes keys = ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyA] != 0; });
  EXPECT_NE(keys[kKeyA], 0);
  // ReadUntil handed back the very reading that showed the tap, so this next one must be empty.
  EXPECT_EQ(source.ReadKeyboard()[kKeyA], 0) << "the tap is over";
}

TEST_F(X11InputSourceTest, AHeldKeyReadsAsDownUntilReleased) {
  Xdotool("keydown shift");
  // Only a wait: its reading is dropped, and the two after it show that a held key, unlike a tap,
  // isn't used up by being read.
  ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyLeftShift] != 0; });
  EXPECT_NE(source.ReadKeyboard()[kKeyLeftShift], 0);
  EXPECT_NE(source.ReadKeyboard()[kKeyLeftShift], 0);
  Xdotool("keyup shift");
  const KeyBytes keys =
      ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyLeftShift] == 0; });
  EXPECT_EQ(keys[kKeyLeftShift], 0);
}

TEST_F(X11InputSourceTest, TapsBeforeTheStartAreForgotten) {
  Xdotool("key a");
  std::this_thread::sleep_for(200ms);  // let the server pass it on
  // The tap has to arrive before this call. One that came in afterwards would rightly count as a
  // new press.
  source.StartKeyboard();
  EXPECT_EQ(source.ReadKeyboard()[kKeyA], 0);
}

TEST_F(X11InputSourceTest, AKeyHeldAtTheStartCountsOnlyWhenPressedAnew) {
  Xdotool("keydown shift keydown a");
  // Makes sure both keys are down before the start. Shift was sent first, so once A shows, shift
  // has been pressed as well.
  ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyA] != 0; });
  source.StartKeyboard();
  // Twenty readings, 20 ms apart, watch for about 400 ms, so an event of the held keys that
  // arrives late is caught too.
  for (int reading = 0; reading < 20; ++reading) {
    const KeyBytes keys = source.ReadKeyboard();
    EXPECT_EQ(keys[kKeyA], 0) << "held since the start";
    EXPECT_EQ(keys[kKeyLeftShift], 0) << "held since the start";
    std::this_thread::sleep_for(20ms);
  }
  Xdotool("keyup a keyup shift");
  // There is no change to wait for with ReadUntil, as the releases must show nothing, so a fixed
  // pause gives them time to arrive.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(source.ReadKeyboard()[kKeyA], 0) << "its release is no press";
  Xdotool("key a");
  EXPECT_NE(ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyA] != 0; })[kKeyA], 0)
      << "a new press of the same key";
  Xdotool("keydown shift");
  EXPECT_NE(ReadUntil([&] { return source.ReadKeyboard(); }, [](const KeyBytes& k) { return k[kKeyLeftShift] != 0; })[kKeyLeftShift], 0);
  Xdotool("keyup shift");
}

TEST_F(X11InputSourceTest, MovementIsCountedSinceThePreviousReading) {
  Xdotool("mousemove 130 90");
  // The pointer goes from 100, 100 to 130, 90, so the reading must give 30 and -10.
  const PointerReading moved =
      ReadUntil([&] { return source.ReadPointer(); }, [](const PointerReading& r) { return r.MoveX != 0; });
  EXPECT_EQ(moved.MoveX, 30);
  EXPECT_EQ(moved.MoveY, -10);
  const PointerReading still = source.ReadPointer();
  EXPECT_EQ(still.MoveX, 0);
  EXPECT_EQ(still.MoveY, 0);
}

TEST_F(X11InputSourceTest, MovementBeforeTheStartNeverReadsAsMovement) {
  // Sent and given time before StartPointer, so the jump from 100, 100 lies wholly before the run.
  Xdotool("mousemove 300 200");
  std::this_thread::sleep_for(200ms);
  source.StartPointer();
  const PointerReading reading = source.ReadPointer();
  EXPECT_EQ(reading.MoveX, 0);
  EXPECT_EQ(reading.MoveY, 0);
}

TEST_F(X11InputSourceTest, ButtonsAndWheelAreNoMovement) {
  struct ButtonCase {
    const char* click;
    // Places follow DirectInput, not X: X's button 3 (right) is place 1 and its button 2 (middle)
    // is place 2. X reports the wheel as buttons 4 and 5, which must become 120 and -120.
    int buttonIndex;  // -1: the wheel
    std::int32_t wheel;
  };
  const ButtonCase cases[] = {{"click 1", 0, 0}, {"click 3", 1, 0}, {"click 2", 2, 0},
                              {"click 4", -1, 120}, {"click 5", -1, -120}};
  for (const ButtonCase& c : cases) {
    Xdotool(c.click);
    const PointerReading reading = ReadUntil([&] { return source.ReadPointer(); }, [&](const PointerReading& r) {
      return c.buttonIndex >= 0 ? r.Buttons[static_cast<std::size_t>(c.buttonIndex)] : r.Wheel != 0;
    });
    EXPECT_EQ(reading.MoveX, 0) << c.click;
    EXPECT_EQ(reading.MoveY, 0) << c.click;
    EXPECT_EQ(reading.Wheel, c.wheel) << c.click;
    // All four places are compared, so a click that also sets another button fails. For the wheel,
    // -1 matches no place and all must be up.
    for (int index = 0; index < 4; ++index) {
      EXPECT_EQ(reading.Buttons[static_cast<std::size_t>(index)], index == c.buttonIndex) << c.click;
    }
    const PointerReading after = source.ReadPointer();
    EXPECT_EQ(after.Wheel, 0) << c.click;
    EXPECT_FALSE(after.Buttons[0] || after.Buttons[1] || after.Buttons[2]) << c.click;
  }
}

TEST_F(X11InputSourceTest, AHeldButtonReadsAsDown) {
  Xdotool("mousedown 1");
  // Waits for the press to arrive. The check below takes a fresh reading, which shows the button
  // is held and not just clicked.
  ReadUntil([&] { return source.ReadPointer(); }, [](const PointerReading& r) { return r.Buttons[0]; });
  EXPECT_TRUE(source.ReadPointer().Buttons[0]);
  Xdotool("mouseup 1");
  EXPECT_FALSE(ReadUntil([&] { return source.ReadPointer(); }, [](const PointerReading& r) { return !r.Buttons[0]; })
                   .Buttons[0]);
}

// Readings as the frame loop takes them: one a frame, with whatever the
// user did in between. A reading takes in the events that have arrived and
// asks the server nothing, so what happened since the last one must be in
// those events.
class FrameLoopReadings : public X11InputSourceTest {
 protected:
  // What a user does between two frames, and time for the server to pass
  // it on before the next frame's reading.
  static void BetweenFrames(const std::string& xdotool) {
    Xdotool(xdotool);
    std::this_thread::sleep_for(100ms);
  }
};

TEST_F(FrameLoopReadings, TapsBetweenFramesReadAsDownOnce) {
  struct TapCase {
    const char* tap;
    // Key cases leave buttonIndex at -1, which is never used as a place because the check below
    // looks at key first.
    std::uint8_t key;  // 0: a button
    int buttonIndex;
  };
  const TapCase cases[] = {{"key a", kKeyA, -1}, {"key shift", kKeyLeftShift, -1}, {"click 1", 0, 0},
                           {"click 3", 0, 1}};
  for (const TapCase& c : cases) {
    // Both readings empty the source of anything still waiting, so what follows belongs to this
    // case alone.
    static_cast<void>(source.ReadKeyboard());
    static_cast<void>(source.ReadPointer());
    BetweenFrames(c.tap);
    // A single reading must show the tap, with no retry as in ReadUntil. The keyboard is read
    // first, so a click has to survive that reading and still be there for the pointer's.
    const KeyBytes keys = source.ReadKeyboard();
    const PointerReading pointer = source.ReadPointer();
    if (c.key != 0) {
      EXPECT_NE(keys[c.key], 0) << c.tap;
    } else {
      EXPECT_TRUE(pointer.Buttons[static_cast<std::size_t>(c.buttonIndex)]) << c.tap;
    }
    // The next frame: the tap is over.
    const KeyBytes after = source.ReadKeyboard();
    const PointerReading pointerAfter = source.ReadPointer();
    // Every code is looked at, so a key left down or reported under another code is found too.
    for (std::size_t code = 0; code < after.size(); ++code) EXPECT_EQ(after[code], 0) << c.tap << ", key " << code;
    EXPECT_FALSE(pointerAfter.Buttons[0] || pointerAfter.Buttons[1] || pointerAfter.Buttons[2]) << c.tap;
    EXPECT_EQ(pointer.MoveX, 0) << c.tap;
    EXPECT_EQ(pointer.MoveY, 0) << c.tap;
  }
}

TEST_F(FrameLoopReadings, AOnePixelMoveIsMovement) {
  struct MoveCase {
    const char* move;
    std::int32_t x, y;
  };
  // The "--" in the cases with negative steps ends xdotool's options, so that -1 is taken as a
  // distance.
  const MoveCase cases[] = {{"mousemove_relative 1 0", 1, 0},
                            {"mousemove_relative 0 1", 0, 1},
                            {"mousemove_relative -- -1 0", -1, 0},
                            {"mousemove_relative -- 0 -1", 0, -1}};
  for (const MoveCase& c : cases) {
    static_cast<void>(source.ReadPointer());
    BetweenFrames(c.move);
    const PointerReading moved = source.ReadPointer();
    EXPECT_EQ(moved.MoveX, c.x) << c.move;
    EXPECT_EQ(moved.MoveY, c.y) << c.move;
    // The pixel has been used up: a second reading without a move gives nothing.
    const PointerReading still = source.ReadPointer();
    EXPECT_EQ(still.MoveX, 0) << c.move;
    EXPECT_EQ(still.MoveY, 0) << c.move;
  }
}

TEST_F(FrameLoopReadings, StillnessReadsAsNothingAndAsksTheServerRarely) {
  // With 120 frames the limit below is 30 round trips.
  constexpr int kFrames = 120;
  // Taken after SetUp, so the questions asked while starting aren't counted.
  const long roundTripsBefore = source.RoundTrips();
  for (int frame = 0; frame < kFrames; ++frame) {
    const KeyBytes keys = source.ReadKeyboard();
    const PointerReading pointer = source.ReadPointer();
    // ASSERT rather than EXPECT: the first wrong frame ends the test instead of repeating the
    // failure for each key and frame.
    for (std::size_t code = 0; code < keys.size(); ++code) ASSERT_EQ(keys[code], 0) << "frame " << frame;
    ASSERT_EQ(pointer.MoveX, 0) << "frame " << frame;
    ASSERT_EQ(pointer.MoveY, 0) << "frame " << frame;
    ASSERT_EQ(pointer.Wheel, 0) << "frame " << frame;
    std::this_thread::sleep_for(1ms);
  }
  // Only the occasional look at the pointer's position: far fewer than one
  // question a frame, let alone the three a frame of asking for the state.
  EXPECT_LE(source.RoundTrips() - roundTripsBefore, kFrames / 4);
}

// Moves the pointer as another program does (XWarpPointer): the server
// makes no motion event for it, as XWayland makes none when the pointer
// first enters one of its windows.
void WarpPointerBy(int dx, int dy) {
  // A connection of its own, so that to the source under test the move comes from another client.
  const test_support::TestDisplay display = test_support::OpenTestDisplay();
  ASSERT_TRUE(display);
  // With no destination window, dx and dy are offsets from where the pointer is now. With no
  // source window, the move depends on no window holding the pointer.
  XWarpPointer(display.get(), 0, 0, 0, 0, 0, 0, dx, dy);
  // Waits until the server has carried out the warp, so it is done before the caller's next
  // reading. The 0 keeps queued events.
  XSync(display.get(), 0);
}

TEST(X11InputSourcePosition, AJumpWithoutMotionIsMovementExceptXWaylandsFirst) {
  struct Step {
    const char* what;
    bool warp;  // or a move of the pointer as a user makes it
    int dx;
    // What the readings must add up to for this step. 0 means the jump must never show.
    std::int32_t movement;
  };
  struct PositionCase {
    const char* server;
    std::optional<PointerPositionKnown> known;  // nothing: the source asks the server (Xvfb)
    std::vector<Step> steps;
  };
  // With OnceEntered the position is unknown at first, so the first jump of 40 only sets it and
  // reads as 0. The pixel after it must then read as 1, not 41. When a real motion comes first, it
  // makes the position known, and the next jump counts in full.
  const PositionCase cases[] = {
      {"an X server", std::nullopt, {{"moved by another program", true, 40, 40}}},
      {"XWayland, the pointer at rest",
       PointerPositionKnown::OnceEntered,
       {{"its window entered", true, 40, 0},
        {"then a one-pixel move", false, 1, 1},
        {"then back from another program's window", true, 40, 40}}},
      {"XWayland, the pointer moved first",
       PointerPositionKnown::OnceEntered,
       {{"a one-pixel move", false, 1, 1}, {"then moved by another program", true, 40, 40}}},
  };
  for (const PositionCase& c : cases) {
    Xdotool("mousemove 100 100");
    std::this_thread::sleep_for(100ms);
    // A new source for each case, since whether the position is known carries over from step to
    // step. It is built after the pointer has settled at 100, 100, so that move isn't taken for
    // part of the case.
    const auto source = c.known ? std::make_unique<X11InputSource>(*c.known) : std::make_unique<X11InputSource>();
    source->StartPointer();
    for (const Step& step : c.steps) {
      if (step.warp) {
        WarpPointerBy(step.dx, 0);
      } else {
        Xdotool("mousemove_relative " + std::to_string(step.dx) + " 0");
      }
      // That nothing happens can't be waited for with ReadUntil, so this watches 30 readings,
      // about 300 ms.
      if (step.movement == 0) {
        // Long enough for several looks at the position.
        for (int reading = 0; reading < 30; ++reading) {
          const PointerReading still = source->ReadPointer();
          EXPECT_EQ(still.MoveX, 0) << c.server << ": " << step.what << ", reading " << reading;
          EXPECT_EQ(still.MoveY, 0) << c.server << ": " << step.what << ", reading " << reading;
          std::this_thread::sleep_for(10ms);
        }
      } else {
        // The source looks at the position only now and then, so a jump without a motion event may
        // take several readings to show.
        const PointerReading moved =
            ReadUntil([&] { return source->ReadPointer(); }, [](const PointerReading& r) { return r.MoveX != 0; });
        EXPECT_EQ(moved.MoveX, step.movement) << c.server << ": " << step.what;
        EXPECT_EQ(moved.MoveY, 0) << c.server << ": " << step.what;
      }
    }
  }
}

TEST(X11InputSourceWithoutDisplay, FailsWithAClearError) {
  const char* display = std::getenv("DISPLAY");
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string saved = display != nullptr ? display : "";
  setenv("DISPLAY", ":9999", 1);
  try {
    X11InputSource source;
    // Reached only if the constructor didn't throw.
    ADD_FAILURE() << "a source without a display";
  } catch (const Error& error) {
    EXPECT_LT(error.Number(), 0);
    // The message must name the display that was tried, so a user can see which setting is wrong.
    EXPECT_NE(error.Description().find(":9999"), std::string::npos) << error.Description();
  }
  // The environment belongs to the whole process, so later tests would otherwise look for their
  // display at :9999.
  setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace vintrel::linux_backend
