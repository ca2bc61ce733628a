#pragma once
// Keeps movement the system reports for a resting pointer out of the mouse's
// readings.
//
// DirectInput reports the mouse's movement since the previous reading. Wine
// also reports movement nobody made: when the saver's window appears under
// a resting pointer, the system learns where the pointer is and delivers
// that as one movement from where it last knew it (0, 0 in a new session:
// +320, +240 for a pointer resting mid-screen). Such a report leaves the
// cursor where it was.
//
// So the cursor's place when the device is acquired is where the pointer
// rests. While the cursor is found there, a reading reports no movement;
// from the first reading that finds the cursor elsewhere, or can't tell
// where it is, every reading is DirectInput's own, unchanged. A real
// movement takes the cursor off its resting place, so DirectInput's report
// of it always gets through, at the latest in the reading in which
// DirectInput gives it. A push that can't move the cursor (against the edge
// of the screen) is no movement of the pointer and does not count.
//
// A change of the display (the saver's own switch to its mode among them)
// moves the cursor too: the system clamps it into a screen that shrank, or
// puts it at the new edge, and DirectInput may report that as movement.
// From a change on, readings report no movement until the cursor has kept
// one place for a while (kSettled), or for longer than a change takes at
// most (kLongestChange), whichever comes first; that place is then where
// the pointer rests, as at the start. A user who moves the pointer while
// the display changes can't be told from the system doing it; movement
// after it counts again, a pixel of it too.

#include <chrono>
#include <cstdint>
#include <optional>

namespace vintrel::windows_backend {

struct CursorPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const CursorPoint&, const CursorPoint&) = default;
};

struct PointerMovement {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const PointerMovement&, const PointerMovement&) = default;
};

class PointerStillness {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kSettled = std::chrono::milliseconds(300);
  static constexpr Clock::duration kLongestChange = std::chrono::seconds(2);

  // The device was acquired with the cursor here (nothing: unknown, and
  // nothing is filtered).
  void Rest(std::optional<CursorPoint> cursor);

  // The display changed at `now`: the pointer settles anew.
  void DisplayChanged(Clock::time_point now);

  // The movement to report for DirectInput's reading, taken at `now` with
  // the cursor at `cursor` (nothing: unknown).
  [[nodiscard]] PointerMovement Filter(PointerMovement reported, std::optional<CursorPoint> cursor,
                                       Clock::time_point now);

 private:
  struct Settling {
    Clock::time_point Since;
    Clock::time_point StillSince;
    std::optional<CursorPoint> Cursor;
    bool Seen = false;  // a reading has found the cursor since the change
  };

  std::optional<CursorPoint> resting_;
  std::optional<Settling> settling_;
};

}  // namespace vintrel::windows_backend
