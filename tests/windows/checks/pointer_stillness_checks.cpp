// What the mouse device reports, reading by reading, for a pointer that
// rests, one that is moved, and one whose place the system won't tell.
#include <optional>

#include "groups.h"
#include "platform/windows/pointer_stillness.h"

namespace vintrel::windows_checks {
namespace {

using windows_backend::CursorPoint;
using windows_backend::PointerMovement;
using windows_backend::PointerStillness;

// Reported and Cursor go into the filter, and Expected is what must come out. An empty Cursor
// means the system didn't tell the place.
struct Reading {
  PointerMovement Reported;            // by DirectInput
  std::optional<CursorPoint> Cursor;   // where the cursor is then
  PointerMovement Expected;            // what the device reports
};

struct Case {
  const char* Name;
  std::optional<CursorPoint> RestingAt;  // when the device was acquired
  std::vector<Reading> Readings;
};

// Both sides are compared as text, so a failure shows the numbers: {-5, 0} reads "-5, 0".
std::string Text(const PointerMovement& movement) {
  return std::to_string(movement.X) + ", " + std::to_string(movement.Y);
}

}  // namespace

void CheckPointerStillness(Findings& check, const Arguments&) {
  constexpr CursorPoint kCentre{320, 240};
  constexpr CursorPoint kCorner{639, 479};
  // What decides is whether the cursor has left its resting place, not how large the report is.
  // Resting at 320, 240, a report of {320, 240} with the cursor still there becomes {0, 0}, while
  // {1, 0} with the cursor at 321, 240 passes. Having left once is enough for good: in the fifth
  // case {-5, 0} passes although it brings the cursor back to the centre.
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
  for (const Case& testCase : kCases) {
    // A new object for each case, since having moved is remembered. Rest comes before the first
    // Filter because it sets the place that later readings are held against.
    PointerStillness stillness;
    stillness.Rest(testCase.RestingAt);
    int index = 0;
    for (const Reading& reading : testCase.Readings) {
      ++index;
      // Filter is called once for each reading, in order, because its answer depends on the
      // readings before: {3, 0} at the centre passes in the last case only because the place was
      // lost one reading earlier.
      check.Equal(Text(stillness.Filter(reading.Reported, reading.Cursor)), Text(reading.Expected),
                  std::string(testCase.Name) + ", reading " + std::to_string(index));
    }
  }
}

}  // namespace vintrel::windows_checks
