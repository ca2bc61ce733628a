#pragma once
// The keyboard and pointer of a Wayland seat, as the compositor gives them
// to the saver's surfaces (wl_keyboard, wl_pointer): every reading first
// takes in what has arrived, without waiting. Keys and buttons pressed and
// let go between two readings still read as pressed. What counts as input
// is WaylandInputState's: not a surface being entered, nor keys held as the
// keyboard came, nor the pointer's first position.

#include <memory>

#include "platform/linux/input/input_source.h"

namespace vintrel::linux_backend {

namespace wayland {
class Display;
}

class WaylandInputSource final : public InputSource {
 public:
  explicit WaylandInputSource(std::shared_ptr<wayland::Display> display);

  // A compositor that went away throws vintrel::Error: the device can no
  // longer be read.
  KeyBytes ReadKeyboard() override;
  void StartKeyboard() override;
  PointerReading ReadPointer() override;
  void StartPointer() override;

 private:
  void TakeInWhatArrived();

  std::shared_ptr<wayland::Display> display_;
};

}  // namespace vintrel::linux_backend
