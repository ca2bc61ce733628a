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
  // The device was acquired with the cursor here (nothing: unknown, and
  // nothing is filtered).
  void Rest(std::optional<CursorPoint> cursor);

  // The movement to report for DirectInput's reading, taken with the cursor
  // at `cursor` (nothing: unknown).
  [[nodiscard]] PointerMovement Filter(PointerMovement reported, std::optional<CursorPoint> cursor);

 private:
  std::optional<CursorPoint> resting_;
};

}  // namespace vintrel::windows_backend
