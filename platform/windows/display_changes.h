#pragma once
// Counts the changes of the display: its mode, its monitors' places. The
// system says so to every top-level window (WM_DISPLAYCHANGE), which a
// hidden window of this object's own hears while the thread pumps its
// messages; the backend notes its own mode changes itself, as it makes them.
//
// A change can move the pointer (the system clamps it into a smaller
// screen) with nobody touching it, and moves the other monitors.

#include <cstdint>

struct HWND__;

namespace vintrel::windows_backend {

class DisplayChanges {
 public:
  // Where the hidden window can't be made, only the backend's own changes
  // are counted.
  DisplayChanges();
  ~DisplayChanges();
  DisplayChanges(const DisplayChanges&) = delete;
  DisplayChanges& operator=(const DisplayChanges&) = delete;

  void Note() noexcept { ++count_; }
  // Changes so far; a new value means the display changed since.
  [[nodiscard]] std::uint64_t Count() const noexcept { return count_; }

 private:
  HWND__* window_ = nullptr;
  std::uint64_t count_ = 0;
};

}  // namespace vintrel::windows_backend
