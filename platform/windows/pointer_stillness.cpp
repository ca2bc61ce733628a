#include "platform/windows/pointer_stillness.h"

namespace vintrel::windows_backend {

void PointerStillness::Rest(std::optional<CursorPoint> cursor) {
  resting_ = cursor;
  settling_.reset();
}

void PointerStillness::DisplayChanged(Clock::time_point now) {
  settling_ = Settling{now, now, std::nullopt, false};
}

PointerMovement PointerStillness::Filter(PointerMovement reported, std::optional<CursorPoint> cursor,
                                         Clock::time_point now) {
  if (settling_) {
    if (!settling_->Seen || cursor != settling_->Cursor) {
      settling_->Seen = true;
      settling_->Cursor = cursor;
      settling_->StillSince = now;
    }
    if (now - settling_->StillSince >= kSettled || now - settling_->Since >= kLongestChange) {
      resting_ = cursor;
      settling_.reset();
    }
    // The reading that ends the settling may still hold the system's move.
    return {};
  }
  if (resting_ && cursor == resting_) {
    return {};
  }
  // Once off its resting place (or lost), the pointer has moved: from now
  // on DirectInput alone says what it does.
  resting_.reset();
  return reported;
}

}  // namespace vintrel::windows_backend
