#pragma once
// The system keyboard and pointer of an X display, read whichever window has
// the focus. XInput2 raw events (delivered to every client that asks, even
// during grabs) tell every key and button going down and up and every move
// of the pointer, so a reading takes in what has arrived and asks the server
// nothing: held keys and buttons are those that went down and not up since
// the start (when the server's state is read once), and only after a move
// (and now and then, for a program that moves the pointer) is the pointer's
// position asked for, to give the movement in pixels. Without
// XInput2 each reading asks the server for the keyboard's and pointer's
// state. It keeps a connection of its own, so nothing the windows' connection
// does can take these events away.
//
// XWayland, the X server of a Wayland session, learns where the pointer is
// only once one of its windows has it: the saver's window maps
// under a pointer the server still has at its last known place, and the
// position then jumps to the real one with no motion event. Nobody moved
// the pointer: on such a server the first jump without motion since the
// start is where the pointer rests. Any motion after it is movement, as is
// a pointer moved by another program on any other X server.

#include <memory>

#include "platform/linux/input/input_source.h"

namespace vintrel::linux_backend {

// When the server's pointer position is right: from the start, or (XWayland)
// once one of its windows has had the pointer.
enum class PointerPositionKnown { FromTheStart, OnceEntered };

class X11InputSource final : public InputSource {
 public:
  // Connects to $DISPLAY; throws vintrel::Error when there is no display.
  // The server is asked which kind it is.
  X11InputSource();
  // The same, told the kind of server (its tests make XWayland's case).
  explicit X11InputSource(PointerPositionKnown known);
  ~X11InputSource() override;

  KeyBytes ReadKeyboard() override;
  void StartKeyboard() override;
  PointerReading ReadPointer() override;
  void StartPointer() override;

  // Whether taps between two readings are seen (the server has XInput2).
  [[nodiscard]] bool SeesTaps() const noexcept;
  // Requests that waited for the server's answer, since the source opened:
  // what the readings cost the server and the process.
  [[nodiscard]] long RoundTrips() const noexcept;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace vintrel::linux_backend
