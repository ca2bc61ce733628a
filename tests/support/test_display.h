#pragma once
// A test's own connection to the X server, closed when it goes; declared
// without Xlib's header, whose macros (True, False, None) clash with the
// project's names.

#include <memory>

struct _XDisplay;

namespace vintrel::test_support {

struct TestDisplayCloser {
  void operator()(_XDisplay* display) const noexcept;
};
using TestDisplay = std::unique_ptr<_XDisplay, TestDisplayCloser>;

// The display $DISPLAY names; empty when there is none.
TestDisplay OpenTestDisplay();

}  // namespace vintrel::test_support
