#include "platform/windows/pointer_stillness.h"

namespace vintrel::windows_backend {

void PointerStillness::Rest(std::optional<CursorPoint> cursor) { resting_ = cursor; }

PointerMovement PointerStillness::Filter(PointerMovement reported, std::optional<CursorPoint> cursor) {
  if (resting_ && cursor == resting_) {
    return {};
  }
  // Once off its resting place (or lost), the pointer has moved: from now
  // on DirectInput alone says what it does.
  resting_.reset();
  return reported;
}

}  // namespace vintrel::windows_backend
