#pragma once
// The system keyboard and pointer of an X display, read whichever window has
// the focus: held keys and buttons from the server's state, taps from XInput2
// raw events (delivered to every client that asks, even during grabs), and
// movement from the pointer's position. It keeps a connection of its own, so
// nothing the windowing library does can take these events away.

#include <memory>

#include "platform/linux/input_source.h"

namespace vintrel::linux_backend {

class X11InputSource final : public InputSource {
 public:
  // Connects to $DISPLAY; throws vintrel::Error when there is no display.
  X11InputSource();
  ~X11InputSource() override;

  KeyBytes ReadKeyboard() override;
  void StartKeyboard() override;
  PointerReading ReadPointer() override;
  void StartPointer() override;

  // Whether taps between two readings are seen (the server has XInput2).
  [[nodiscard]] bool SeesTaps() const noexcept;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace vintrel::linux_backend
