#pragma once
// One method call on the session's D-Bus, answered or not within a
// patience: a small client of its own (the socket, the EXTERNAL
// authentication, the message format), since the saver needs no more of
// D-Bus than this and no library for it.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vintrel::linux_backend::wayland {

// A method call's message in D-Bus's wire format (little-endian): its
// header fields, then a body that this writer lays out.
class BusMessage {
 public:
  BusMessage(std::uint32_t serial, std::string destination, std::string path, std::string interface,
             std::string member);
  // The body's values, in order; `signature` grows with them.
  BusMessage& String(const std::string& value);
  BusMessage& BooleanVariant(bool value);
  // The whole message, as sent.
  [[nodiscard]] std::vector<std::uint8_t> Bytes() const;

 private:
  std::uint32_t serial_;
  std::string destination_, path_, interface_, member_, signature_;
  std::vector<std::uint8_t> body_;
};

// The session bus's address: $DBUS_SESSION_BUS_ADDRESS, else the
// user's bus in $XDG_RUNTIME_DIR. Empty when there is neither.
std::string SessionBusAddress();

// Connects to the bus at `address` (unix:path= or unix:abstract=),
// authenticates, says hello and sends `call` (serial 2); true once the
// bus answered it (a reply or an error) within `patience`.
bool CallOnBus(const std::string& address, const BusMessage& call, std::chrono::milliseconds patience);

}  // namespace vintrel::linux_backend::wayland
