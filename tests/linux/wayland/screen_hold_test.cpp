/*
 * Feeds ScreenHold made-up readings at made-up times and checks its verdict after each. A hold
 * begins as Waiting, becomes Holding at the first good reading, and ends as GivenBack. Time is
 * passed in with each reading, so the tests need no sleeping.
 */
#include "platform/linux/wayland/screen_hold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vintrel::linux_backend::wayland {
namespace {

using namespace std::chrono_literals;
using Verdict = ScreenHold::Verdict;
using Reading = ScreenHold::Reading;

// The clock's epoch serves as the moment of showing, as only the differences from it matter.
const ScreenHold::Clock::time_point kShown{};
constexpr Reading kHeld{.focused = true, .keyboard = true, .fullScreenLost = false, .everyOutputShown = true};
constexpr Reading kUnfocused{
    .focused = false, .keyboard = true, .fullScreenLost = false, .everyOutputShown = true};

// The verdicts of a hold given these readings at these times after the show.
struct Step {
  std::chrono::milliseconds at;
  Reading reading;
  Verdict verdict;
};
// One hold takes all the steps in order, since each verdict depends on the readings before it; the
// times must therefore rise.
void ExpectVerdicts(bool toplevels, const std::vector<Step>& steps, const char* what) {
  ScreenHold hold(kShown, toplevels);
  for (const Step& step : steps) {
    EXPECT_EQ(hold.Judge(step.reading, kShown + step.at), step.verdict)
        << what << ", at " << step.at.count() << " ms";
  }
}

TEST(ScreenHoldTest, ToplevelsMustHoldTheScreenSoonAfterTheyAreShown) {
  Reading notEverywhere = kHeld;
  notEverywhere.everyOutputShown = false;
  ExpectVerdicts(true, {{0ms, kUnfocused, Verdict::Waiting}, {300ms, kHeld, Verdict::Holding}},
                 "held a moment later");
  // The limit of five seconds is inclusive: 4900 ms still waits, 5000 ms gives the screen back.
  ExpectVerdicts(true,
                 {{0ms, kUnfocused, Verdict::Waiting},
                  {4900ms, kUnfocused, Verdict::Waiting},
                  {5000ms, kUnfocused, Verdict::GivenBack}},
                 "never given the keyboard (GNOME's overview over them)");
  ExpectVerdicts(true,
                 {{100ms, notEverywhere, Verdict::Waiting}, {5000ms, notEverywhere, Verdict::GivenBack}},
                 "an output left without one (two on one output)");
  // Without toplevels the limit does not apply, so even a minute unfocused is still Waiting.
  ExpectVerdicts(false, {{0ms, kUnfocused, Verdict::Waiting}, {60000ms, kUnfocused, Verdict::Waiting}},
                 "an overlay without a keyboard to hold runs on");
}

TEST(ScreenHoldTest, OnceHeldTheScreenIsGivenBackWhenTheKeyboardGoesElsewhere) {
  // Unfocused with no keyboard present differs from unfocused with one: only the second means that
  // the focus went elsewhere.
  Reading noKeyboard = kUnfocused;
  noKeyboard.keyboard = false;
  Reading putBack = kHeld;
  putBack.fullScreenLost = true;
  for (const bool toplevels : {true, false}) {
    // The gap counts from the first unfocused reading, not from the last good one: the reading at
    // 1000 ms still holds, though the last good one was at 0. 150 ms later it holds as well, 200
    // ms later it does not, and a good reading at 1300 ms does not bring it back.
    ExpectVerdicts(toplevels,
                   {{0ms, kHeld, Verdict::Holding},
                    {1000ms, kUnfocused, Verdict::Holding},
                    {1150ms, kUnfocused, Verdict::Holding},
                    {1200ms, kUnfocused, Verdict::GivenBack},
                    {1300ms, kHeld, Verdict::GivenBack}},
                   "another window took the keyboard: given back once the gap is past, for good");
    // The good reading at 1100 ms ends the gap, so it is not still running at 1400 ms.
    ExpectVerdicts(toplevels,
                   {{0ms, kHeld, Verdict::Holding},
                    {1000ms, kUnfocused, Verdict::Holding},
                    {1100ms, kHeld, Verdict::Holding},
                    {1400ms, kHeld, Verdict::Holding}},
                   "the keyboard moving between the saver's own surfaces");
    ExpectVerdicts(toplevels,
                   {{0ms, kHeld, Verdict::Holding},
                    {1000ms, noKeyboard, Verdict::Holding},
                    {9000ms, noKeyboard, Verdict::Holding}},
                   "the keyboard unplugged (wtype's virtual one gone) is no loss");
  }
  ExpectVerdicts(true, {{0ms, kHeld, Verdict::Holding}, {500ms, putBack, Verdict::GivenBack}},
                 "a toplevel put back from full screen: at once");
}

TEST(ScreenHoldTest, WhyTheScreenWasGivenBackIsSaid) {
  ScreenHold hold(kShown, true);
  EXPECT_EQ(hold.Judge(kHeld, kShown), Verdict::Holding);
  EXPECT_TRUE(hold.Why().empty());
  // This reading only starts the gap; the one a second later finds it past. The verdict is not
  // under test here, hence the cast.
  static_cast<void>(hold.Judge(kUnfocused, kShown + 1s));
  EXPECT_EQ(hold.Judge(kUnfocused, kShown + 2s), Verdict::GivenBack);
  EXPECT_EQ(hold.Why(), "another window took the keyboard from the saver");
}

}  // namespace
}  // namespace vintrel::linux_backend::wayland
