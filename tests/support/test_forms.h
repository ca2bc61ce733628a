#pragma once
// Form descriptions the tests of every backend share.

#include <string>
#include <utility>

#include "platform/forms.h"

namespace vintrel::test_forms {

// A window as the saver's is described: no frame, maximized, no control
// box. Every backend makes it its full-screen saver window.
inline FormDescription FullScreenForm(std::string name) {
  FormDescription d;
  d.Name = std::move(name);
  d.Border = BorderStyle::None;
  d.State = WindowState::Maximized;
  d.ControlBox = false;
  return d;
}

}  // namespace vintrel::test_forms
