/*
 * Answers the reads and starts of a device by first dispatching the display's events, which bring
 * the seat's state up to date, and then asking that state.
 */
#include "platform/linux/wayland/wayland_input_source.h"

#include "platform/directx.h"
#include "platform/error.h"
#include "platform/linux/wayland/wayland_display.h"
#include "platform/linux/wayland/wayland_seat.h"

namespace vintrel::linux_backend {

WaylandInputSource::WaylandInputSource(std::shared_ptr<wayland::Display> display) : display_(std::move(display)) {}

void WaylandInputSource::TakeInWhatArrived() {
  if (!display_->Dispatch()) {
    throw Error(DIERR_INPUTLOST, "The Wayland compositor went away");
  }
}

KeyBytes WaylandInputSource::ReadKeyboard() {
  TakeInWhatArrived();
  return display_->TheSeat().State().ReadKeyboard();
}

// Dispatching comes first so that a press which had already arrived is cleared by the start, not
// counted in the first reading.
void WaylandInputSource::StartKeyboard() {
  TakeInWhatArrived();
  display_->TheSeat().State().StartKeyboard();
}

PointerReading WaylandInputSource::ReadPointer() {
  TakeInWhatArrived();
  return display_->TheSeat().State().ReadPointer();
}

void WaylandInputSource::StartPointer() {
  TakeInWhatArrived();
  display_->TheSeat().State().StartPointer();
}

}  // namespace vintrel::linux_backend
