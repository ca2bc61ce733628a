#pragma once
// A window made by another client than the saver, as a screen-saver host
// makes one for its display mode: plain, placed by its maker, no window
// manager involved.

#include <cstdint>

#include "tests/support/test_display.h"

namespace vintrel::hosted_test {

class TestHostWindow {
 public:
  enum class Kind { Drawable, ForInputOnly };

  // Mapped at 0,0 on $DISPLAY, filled with a grey no frame has (an
  // InputOnly window has no pixels: it shows what is under it).
  TestHostWindow(int width, int height, Kind kind = Kind::Drawable);
  ~TestHostWindow();
  TestHostWindow(const TestHostWindow&) = delete;
  TestHostWindow& operator=(const TestHostWindow&) = delete;

  [[nodiscard]] std::uint32_t Id() const noexcept { return id_; }
  void Resize(int width, int height);
  // Destroys the window now, as a host ending its display mode does.
  void Destroy();
  // Whether the window is still there and mapped.
  [[nodiscard]] bool IsMappedStill() const;

 private:
  test_support::TestDisplay display_;
  std::uint32_t id_ = 0;
};

}  // namespace vintrel::hosted_test
