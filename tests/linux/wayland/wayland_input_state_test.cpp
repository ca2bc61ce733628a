/*
 * Feeds hand-made Wayland events into a WaylandInputState and checks what its readings give back,
 * with no compositor involved. Key, button, motion and axis events change the state, and
 * ReadKeyboard and ReadPointer turn it into DirectInput's form. A reading also uses up what it
 * reports: a tap, a movement or a wheel turn shows once, while something still held shows again.
 * StartKeyboard and StartPointer begin a run, and what came before them must not count as input.
 * Each test builds its own state, so the order of calls inside a test is all that matters.
 */
#include "platform/linux/wayland/wayland_input_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace vintrel::linux_backend {
namespace {

// Linux key codes and their DirectInput codes.
constexpr std::uint32_t kKeyA = 30;
// The two codes of this key are equal (30 is 0x1E), as are Enter's (28 is 0x1C). They stay
// separate names because Key takes the first kind and readings are indexed by the second.
constexpr std::uint8_t kDikA = 0x1E;
constexpr std::uint32_t kKeyEnter = 28;
constexpr std::uint8_t kDikReturn = 0x1C;
constexpr std::int32_t kPixel = 256;  // wl_fixed_t's one

// Looks at the whole table, so a key reported under a wrong code fails a test too.
bool AnyKey(const KeyBytes& keys) {
  for (const std::uint8_t key : keys) {
    if (key != 0) return true;
  }
  return false;
}

TEST(WaylandInputStateTest, KeysHeldAsTheKeyboardComesAreNoInputUntilPressedAgain) {
  WaylandInputState state;
  const std::array<std::uint32_t, 1> held{kKeyEnter};
  state.KeyboardEnter(held);
  state.StartKeyboard();
  EXPECT_FALSE(AnyKey(state.ReadKeyboard())) << "the key that started the saver, still held";
  // The release must not read as input itself, but it ends the hold, so the press that follows is
  // a new one.
  state.Key(kKeyEnter, false);
  EXPECT_FALSE(AnyKey(state.ReadKeyboard()));
  EXPECT_FALSE(state.TakePressSeen());
  state.Key(kKeyEnter, true);
  EXPECT_EQ(state.ReadKeyboard()[kDikReturn], 1);
  EXPECT_EQ(state.ReadKeyboard()[kDikReturn], 1) << "held: still down";
  EXPECT_TRUE(state.TakePressSeen());
}

TEST(WaylandInputStateTest, AKeyTappedBetweenReadingsReadsOnceAndALeaveLetsHeldKeysGo) {
  WaylandInputState state;
  state.KeyboardEnter({});
  state.Key(kKeyA, true);
  // Down and up again before any reading: the key is no longer held, so the press has to be
  // remembered apart from the held state.
  state.Key(kKeyA, false);
  EXPECT_EQ(state.ReadKeyboard()[kDikA], 1);
  EXPECT_FALSE(AnyKey(state.ReadKeyboard()));

  state.Key(kKeyA, true);
  state.KeyboardLeave();
  EXPECT_EQ(state.ReadKeyboard()[kDikA], 1) << "the press still counts";
  EXPECT_FALSE(AnyKey(state.ReadKeyboard())) << "no release comes once the keyboard has left";

  // Pressed after the keyboard came but before the run's first reading: as
  // a key held at the start, it counts once let go and pressed again.
  state.Key(kKeyA, true);
  state.StartKeyboard();
  EXPECT_FALSE(AnyKey(state.ReadKeyboard())) << "held through the start";
  state.Key(kKeyA, false);
  EXPECT_FALSE(AnyKey(state.ReadKeyboard()));
  state.Key(kKeyA, true);
  EXPECT_EQ(state.ReadKeyboard()[kDikA], 1);
}

TEST(WaylandInputStateTest, OnlyMovementAfterThePointersFirstPositionCounts) {
  struct Case {
    const char* what;
    // A plain function pointer: the lambdas below capture nothing, so they convert to it.
    void (*events)(WaylandInputState&);
    std::int32_t moveX, moveY;
  };
  const Case cases[] = {
      {"entered under a resting pointer", [](WaylandInputState& s) { s.PointerEnter(300 * kPixel, 200 * kPixel); }, 0, 0},
      {"a motion to where it already is",
       [](WaylandInputState& s) {
         s.PointerEnter(300 * kPixel, 200 * kPixel);
         s.PointerMotion(300 * kPixel, 200 * kPixel);
       },
       0, 0},
      {"one pixel right",
       [](WaylandInputState& s) {
         s.PointerEnter(300 * kPixel, 200 * kPixel);
         s.PointerMotion(301 * kPixel, 200 * kPixel);
       },
       1, 0},
      {"up and left, in two motions",
       [](WaylandInputState& s) {
         s.PointerEnter(300 * kPixel, 200 * kPixel);
         s.PointerMotion(298 * kPixel, 199 * kPixel);
         // Both motions add up in one reading: 300 to 298 to 296 is -4, and 200 to 199 to 195 is
         // -5.
         s.PointerMotion(296 * kPixel, 195 * kPixel);
       },
       -4, -5},
      {"onto the next output's surface: its first position there",
       [](WaylandInputState& s) {
         s.PointerEnter(1279 * kPixel, 200 * kPixel);
         // Compared with the old surface's position, the step from 1279 to 0 would read as a jump
         // of -1279.
         s.PointerLeave();
         s.PointerEnter(0, 200 * kPixel);
       },
       0, 0},
      {"half a pixel: not yet a whole one",
       [](WaylandInputState& s) {
         s.PointerEnter(300 * kPixel, 200 * kPixel);
         s.PointerMotion(300 * kPixel + kPixel / 2, 200 * kPixel);
       },
       0, 0},
  };
  for (const Case& c : cases) {
    WaylandInputState state;
    state.StartPointer();
    c.events(state);
    const PointerReading reading = state.ReadPointer();
    EXPECT_EQ(reading.MoveX, c.moveX) << c.what;
    EXPECT_EQ(reading.MoveY, c.moveY) << c.what;
  }
}

TEST(WaylandInputStateTest, PartsOfAPixelAddUpAcrossReadingsAndAStartForgetsThem) {
  WaylandInputState state;
  state.PointerEnter(10 * kPixel, 10 * kPixel);
  // Three quarters of a pixel (192 of 256) is kept for later. The next motion adds another three
  // quarters, which makes 1.5: one pixel is read and a half stays. Were the first part dropped,
  // the second reading would give 0.
  state.PointerMotion(10 * kPixel + 3 * kPixel / 4, 10 * kPixel);
  EXPECT_EQ(state.ReadPointer().MoveX, 0);
  state.PointerMotion(11 * kPixel + kPixel / 2, 10 * kPixel);
  EXPECT_EQ(state.ReadPointer().MoveX, 1);
  EXPECT_EQ(state.ReadPointer().MoveX, 0);

  // Movement, a click and a wheel turn are all waiting unread when StartPointer comes, and it has
  // to drop each of them.
  state.PointerMotion(20 * kPixel, 10 * kPixel);
  state.Button(WaylandInputState::kButtonLeft, true);
  state.Button(WaylandInputState::kButtonLeft, false);
  state.VerticalAxis(10 * kPixel, 1);
  state.StartPointer();
  const PointerReading afterStart = state.ReadPointer();
  EXPECT_EQ(afterStart.MoveX, 0);
  EXPECT_FALSE(afterStart.Buttons[0]);
  EXPECT_EQ(afterStart.Wheel, 0);
}

TEST(WaylandInputStateTest, ButtonsAndTheWheelReadAsDirectInputHasThem) {
  WaylandInputState state;
  state.PointerEnter(0, 0);
  state.Button(WaylandInputState::kButtonRight, true);
  state.Button(WaylandInputState::kButtonRight, false);
  // Pressed and not let go, so unlike the right button's click it must show in both readings.
  state.Button(WaylandInputState::kButtonSide, true);
  PointerReading reading = state.ReadPointer();
  EXPECT_FALSE(reading.Buttons[0]);
  EXPECT_TRUE(reading.Buttons[1]) << "a click between readings";
  EXPECT_FALSE(reading.Buttons[2]);
  EXPECT_TRUE(reading.Buttons[3]);
  reading = state.ReadPointer();
  EXPECT_FALSE(reading.Buttons[1]);
  EXPECT_TRUE(reading.Buttons[3]) << "still held";
  EXPECT_TRUE(state.TakePressSeen());
  // Taking the flag clears it, though the side button is still held.
  EXPECT_FALSE(state.TakePressSeen());

  // Toward the user is positive on Wayland, away is positive in DirectInput.
  state.VerticalAxis(10 * kPixel, 1);
  EXPECT_EQ(state.ReadPointer().Wheel, -120);
  // Two notches away from the user: the sign turns round and each notch is 120, so -2 gives 240.
  state.VerticalAxis(-20 * kPixel, -2);
  EXPECT_EQ(state.ReadPointer().Wheel, 240);
  state.VerticalAxis(-3 * kPixel, 0);
  EXPECT_EQ(state.ReadPointer().Wheel, 120) << "a turn that gave no notches is one";
}

}  // namespace
}  // namespace vintrel::linux_backend
