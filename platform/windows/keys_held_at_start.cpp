/*
 * Start takes the snapshot, replacing any earlier one, and Filter zeroes its keys in each reading
 * it is given, dropping a key from it once that key reads as up.
 */
#include "platform/windows/keys_held_at_start.h"

namespace vintrel::windows_backend {

void KeysHeldAtStart::Start(const KeyStates& down) {
  held_.reset();
  for (std::size_t key = 0; key < down.size(); ++key) {
    if (down[key] != 0) held_.set(key);
  }
}

void KeysHeldAtStart::Filter(KeyStates& reading) {
  if (held_.none()) return;
  for (std::size_t key = 0; key < reading.size(); ++key) {
    if (!held_.test(key)) continue;
    if (reading[key] == 0) {
      held_.reset(key);  // let go: its next press counts
    } else {
      reading[key] = 0;
    }
  }
}

}  // namespace vintrel::windows_backend
