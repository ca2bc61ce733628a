// What the mouse device reports, reading by reading, for a pointer that
// rests, one that is moved, one whose place the system won't tell, and one
// the system moves as the display changes.
#include <chrono>
#include <optional>
#include <span>

#include "groups.h"
#include "platform/windows/pointer_stillness.h"

namespace vintrel::windows_checks {
namespace {

using windows_backend::CursorPoint;
using windows_backend::PointerMovement;
using windows_backend::PointerStillness;

// One call of Filter: what goes in, the time it happens and what has to come out. Expected differs
// from Reported where the report is to be held back.
struct Reading {
  PointerMovement Reported;            // by DirectInput
  std::optional<CursorPoint> Cursor;   // where the cursor is then
  PointerMovement Expected;            // what the device reports
  // Counted from start in the loop below, where a first reading left at 0 falls at 16 ms; a second
  // one at 400 thus comes 384 ms later.
  int AtMilliseconds = 0;              // when, from the first reading; 0: a frame after the one before
  bool DisplayChangedBefore = false;
};

// The readings of a case share one PointerStillness, so their order matters: what an earlier one
// did decides how a later one is treated.
struct Case {
  const char* Name;
  std::optional<CursorPoint> RestingAt;  // when the device was acquired
  std::vector<Reading> Readings;
};

std::string Text(const PointerMovement& movement) {
  return std::to_string(movement.X) + ", " + std::to_string(movement.Y);
}

}  // namespace

void CheckPointerStillness(Findings& check, const Arguments&) {
  constexpr CursorPoint kCentre{320, 240};
  constexpr CursorPoint kCorner{639, 479};
  // No times and no display changes here, so the readings come 16 ms apart. A report is held back
  // when it equals the resting place and the cursor is still there: (320, 240) at the centre gives
  // nothing, but (1, 0) with the cursor at 321 passes.
  const Case kCases[] = {
      {"the system reports the resting pointer's place as movement",
       kCentre,
       {{{0, 0}, kCentre, {0, 0}}, {{320, 240}, kCentre, {0, 0}}, {{0, 0}, kCentre, {0, 0}}}},
      {"the same in a corner, where the report points off the screen",
       kCorner,
       {{{639, 479}, kCorner, {0, 0}}, {{0, 0}, kCorner, {0, 0}}}},
      {"a movement of one pixel gets through",
       kCentre,
       {{{320, 240}, kCentre, {0, 0}}, {{1, 0}, CursorPoint{321, 240}, {1, 0}}}},
      {"the cursor moves before DirectInput tells: its report still gets through",
       kCentre,
       {{{0, 0}, CursorPoint{370, 240}, {0, 0}}, {{50, 0}, CursorPoint{370, 240}, {50, 0}}}},
      {"once moved, back on the resting place is no stillness",
       kCentre,
       {{{5, 0}, CursorPoint{325, 240}, {5, 0}}, {{-5, 0}, kCentre, {-5, 0}}, {{0, 0}, kCentre, {0, 0}}}},
      {"moved during set-up: the first reading is DirectInput's own",
       kCentre,
       {{{7, -3}, CursorPoint{327, 237}, {7, -3}}, {{0, 0}, CursorPoint{327, 237}, {0, 0}}}},
      {"where the cursor rested is unknown: nothing is filtered",
       std::nullopt,
       {{{320, 240}, kCentre, {320, 240}}}},
      {"the cursor's place is lost later: nothing is filtered from then on",
       kCentre,
       {{{3, 0}, std::nullopt, {3, 0}}, {{3, 0}, kCentre, {3, 0}}}},
  };
  // The saver's switch to its mode moves the pointer: clamped into a
  // smaller screen ((1200, 300) to (639, 300)), or put at the new edge.
  constexpr CursorPoint kOnSecond{1200, 300};
  // Only x is out of range for 640 x 480, so the clamp moves the pointer by 639 - 1200 = -561, the
  // movement DirectInput reports in the cases below.
  constexpr CursorPoint kClamped{639, 300};
  // While a change settles, reports are held back, and a late report of the clamp is too, at 400
  // ms. The wait has an end even for a pointer that never rests: with the change at 16 ms, the 4
  // pixels reported at 2100 ms are still dropped and those at 2120 ms count.
  const Case kChanges[] = {
      {"the change clamps the pointer and DirectInput reports it: no movement",
       kOnSecond,
       {{{-561, 0}, kClamped, {0, 0}, 0, true}, {{0, 0}, kClamped, {0, 0}, 400}, {{0, 0}, kClamped, {0, 0}, 2500}}},
      {"the cursor's new place is known only a few frames after the change",
       kOnSecond,
       {{{0, 0}, kOnSecond, {0, 0}, 0, true}, {{-561, 0}, kClamped, {0, 0}, 50}, {{0, 0}, kClamped, {0, 0}, 400},
        {{0, 0}, kClamped, {0, 0}, 800}}},
      {"DirectInput reports the clamp only after the pointer has settled",
       kOnSecond,
       {{{0, 0}, kClamped, {0, 0}, 0, true}, {{0, 0}, kClamped, {0, 0}, 350}, {{-561, 0}, kClamped, {0, 0}, 400}}},
      {"after the change has settled, a movement of one pixel gets through",
       kOnSecond,
       {{{-561, 0}, kClamped, {0, 0}, 0, true}, {{0, 0}, kClamped, {0, 0}, 350},
        {{1, 0}, CursorPoint{640, 300}, {1, 0}, 400}}},
      {"a pointer that keeps moving while the display changes counts once the change is over",
       kCentre,
       {{{4, 0}, CursorPoint{324, 240}, {0, 0}, 0, true}, {{4, 0}, CursorPoint{328, 240}, {0, 0}, 1000},
        {{4, 0}, CursorPoint{332, 240}, {0, 0}, 2100}, {{4, 0}, CursorPoint{336, 240}, {4, 0}, 2120}}},
      {"a change while the pointer had already moved: it settles anew all the same",
       kCentre,
       {{{5, 0}, CursorPoint{325, 240}, {5, 0}}, {{-5, 0}, CursorPoint{100, 100}, {0, 0}, 100, true},
        {{0, 0}, CursorPoint{100, 100}, {0, 0}, 500}, {{0, 0}, CursorPoint{100, 100}, {0, 0}, 600}}},
  };
  // Time is made up, so nothing waits. An hour past the clock's zero, no reading's time can equal
  // a default time_point.
  const auto start = PointerStillness::Clock::time_point{} + std::chrono::hours(1);
  // Spans let the two tables, of different lengths, go through the same loop.
  for (const std::span<const Case> cases : {std::span<const Case>(kCases), std::span<const Case>(kChanges)}) {
    for (const Case& testCase : cases) {
      // A new object for each case, so no movement or change carries over, and told the resting
      // place before its first reading.
      PointerStillness stillness;
      stillness.Rest(testCase.RestingAt);
      auto now = start;
      int index = 0;
      for (const Reading& reading : testCase.Readings) {
        ++index;
        // A given time is absolute and replaces the running one, so the times within a case have
        // to rise.
        now = reading.AtMilliseconds > 0 ? start + std::chrono::milliseconds(reading.AtMilliseconds)
                                         : now + std::chrono::milliseconds(16);
        // Told before the reading and with the same time, so that this very reading already counts
        // as taken during the change.
        if (reading.DisplayChangedBefore) stillness.DisplayChanged(now);
        check.Equal(Text(stillness.Filter(reading.Reported, reading.Cursor, now)), Text(reading.Expected),
                    std::string(testCase.Name) + ", reading " + std::to_string(index));
      }
    }
  }
}

}  // namespace vintrel::windows_checks
