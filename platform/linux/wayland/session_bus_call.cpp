/*
 * Makes one D-Bus method call over a socket of its own and waits for the answer. CallOnBus
 * connects, authenticates, then sends BEGIN, Hello and the caller's message together and counts
 * the replies that come back. A BusMessage gathers its body and the matching signature value by
 * value, and Bytes sets the header before them. The reads share one deadline, and bytes left over
 * from one read stay in the buffer for the next message.
 */
#include "platform/linux/wayland/session_bus_call.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::wayland {
namespace {

using Octets = std::vector<std::uint8_t>;

constexpr std::uint8_t kMethodCall = 1;
constexpr std::uint8_t kMethodReturn = 2;
constexpr std::uint8_t kError = 3;
// The call starts no service that isn't running.
constexpr std::uint8_t kNoAutoStart = 2;
constexpr std::uint8_t kFieldPath = 1, kFieldInterface = 2, kFieldMember = 3, kFieldDestination = 6,
                       kFieldSignature = 8;
// A larger message than this from the bus is no answer of ours.
constexpr std::uint32_t kMostMessage = 1U << 20U;

// Padding is counted from the start of `out`. Header fields and body are built in buffers of their
// own, so their inner alignment holds only because Bytes later places each at a multiple of 8.
void Align(Octets& out, std::size_t to) {
  while (out.size() % to != 0) out.push_back(0);
}
void U32(Octets& out, std::uint32_t value) {
  Align(out, 4);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
// The length leaves out the closing NUL: "ab" in an empty buffer becomes 2, 0, 0, 0, 'a', 'b', 0.
void Text(Octets& out, const std::string& value) {  // a string or an object path
  U32(out, static_cast<std::uint32_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
  out.push_back(0);
}
// Unlike a string, a signature has a one-byte length and so needs no alignment; it can't be longer
// than 255.
void Signature(Octets& out, const std::string& value) {
  out.push_back(static_cast<std::uint8_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
  out.push_back(0);
}
std::uint32_t ReadU32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8U | std::uint32_t{at[2]} << 16U |
         std::uint32_t{at[3]} << 24U;
}

// Writes all of `bytes`, or fails.
bool SendAll(int socket, const Octets& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes, so the loop goes on from what was sent. MSG_NOSIGNAL
    // makes a bus that hung up a plain failure here instead of a SIGPIPE that would end the
    // process.
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads what comes by the deadline into `in`; false when the bus hung up,
// failed or said nothing more in time.
bool ReadMore(int socket, Octets& in, std::chrono::steady_clock::time_point deadline) {
  // Rounded up, so that with 0.3 ms left the poll still waits 1 ms instead of counting the time as
  // over.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd watched{socket, POLLIN, 0};
  if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) return false;
  std::uint8_t chunk[4096];
  const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  in.insert(in.end(), chunk, chunk + n);
  return true;
}

OwnedFd Connect(const std::string& address) {
  // Zeroed because the copies below write no NUL: the one after a path and the one before an
  // abstract name come from here.
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  socklen_t length = 0;
  // The first unix: entry; its keys up to a comma.
  const auto value = [&](const std::string& key) -> std::string {
    const std::size_t at = address.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    // With no comma or semicolon left, the count is too large and substr stops at the end of the
    // address. "unix:path=/run/bus,guid=1" gives "/run/bus".
    return address.substr(from, address.find_first_of(",;", from) - from);
  };
  const std::string path = value("unix:path="), abstract = value("unix:abstract=");
  const std::string& name = path.empty() ? abstract : path;
  // The one byte more is for the NUL that ends a path or leads an abstract name.
  if (name.empty() || name.size() + 1 > sizeof where.sun_path) return OwnedFd(-1);
  if (!path.empty()) {
    std::memcpy(where.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  } else {
    std::memcpy(where.sun_path + 1, abstract.data(),
                abstract.size());  // a leading NUL: the abstract namespace
    // An abstract name is exactly as long as this length says; a byte too many would make it
    // another name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
  }
  OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0 || connect(socket.Get(), reinterpret_cast<const sockaddr*>(&where), length) != 0) {
    return OwnedFd(-1);
  }
  return socket;
}

}  // namespace

BusMessage::BusMessage(std::uint32_t serial, std::string destination, std::string path, std::string interface,
                       std::string member)
    : serial_(serial),
      destination_(std::move(destination)),
      path_(std::move(path)),
      interface_(std::move(interface)),
      member_(std::move(member)) {}

BusMessage& BusMessage::String(const std::string& value) {
  signature_ += 's';
  Text(body_, value);
  return *this;
}

// A variant carries its value's own signature in the body. In an empty body, true becomes 1, 'b',
// 0, one byte of padding, then 1, 0, 0, 0.
BusMessage& BusMessage::BooleanVariant(bool value) {
  signature_ += 'v';
  Signature(body_, "b");
  U32(body_, value ? 1 : 0);
  return *this;
}

std::vector<std::uint8_t> BusMessage::Bytes() const {
  Octets fields;
  const auto field = [&fields](std::uint8_t code, char type, const std::string& value) {
    // Each field is a struct, which must start on 8. The padding goes before a field, so none
    // follows the last one and the array's length stays right.
    Align(fields, 8);
    fields.push_back(code);
    Signature(fields, std::string(1, type));
    if (type == 'g') {
      Signature(fields, value);
    } else {
      Text(fields, value);
    }
  };
  field(kFieldPath, 'o', path_);
  if (!interface_.empty()) field(kFieldInterface, 's', interface_);
  field(kFieldMember, 's', member_);
  field(kFieldDestination, 's', destination_);
  if (!signature_.empty()) field(kFieldSignature, 'g', signature_);
  // Little-endian order, the message type, its flags and the protocol version: the fixed start of
  // the header.
  Octets message{'l', kMethodCall, kNoAutoStart, 1};
  U32(message, static_cast<std::uint32_t>(body_.size()));
  U32(message, serial_);
  // Taken before the padding that leads to the body, which the format doesn't count as part of the
  // array.
  U32(message, static_cast<std::uint32_t>(fields.size()));
  Align(message, 8);  // the array's structs start on 8
  message.insert(message.end(), fields.begin(), fields.end());
  Align(message, 8);  // and so does the body
  message.insert(message.end(), body_.begin(), body_.end());
  return message;
}

std::string SessionBusAddress() {
  // A variable that is set but empty counts as unset, here and below.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return address;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    return std::string("unix:path=") + runtime + "/bus";
  }
  return {};
}

bool CallOnBus(const std::string& address, const BusMessage& call, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const OwnedFd socket = Connect(address);
  if (socket.Get() < 0) return false;
  // The user's own id proves who calls: the bus sees it on the socket.
  std::string hexUid;
  // Each decimal digit of the id is sent as the hex of its character: 1000 becomes 31303030.
  for (const char digit : std::to_string(getuid())) {
    static constexpr char kHex[] = "0123456789abcdef";
    hexUid += kHex[static_cast<unsigned char>(digit) >> 4U];
    hexUid += kHex[static_cast<unsigned char>(digit) & 0xFU];
  }
  // D-Bus wants a NUL byte ahead of the first authentication command.
  const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
  if (!SendAll(socket.Get(), Octets(auth.begin(), auth.end()))) return false;
  Octets in;
  while (std::find(in.begin(), in.end(), '\n') == in.end()) {
    if (!ReadMore(socket.Get(), in, deadline)) return false;
  }
  if (in.size() < 3 || std::memcmp(in.data(), "OK ", 3) != 0) return false;
  in.erase(in.begin(), std::find(in.begin(), in.end(), '\n') + 1);
  const std::string begin = "BEGIN\r\n";
  Octets out(begin.begin(), begin.end());
  // The bus accepts no other message before Hello, so it goes first, with serial 1.
  const Octets hello =
      BusMessage(1, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello").Bytes();
  const Octets message = call.Bytes();
  out.insert(out.end(), hello.begin(), hello.end());
  out.insert(out.end(), message.begin(), message.end());
  if (!SendAll(socket.Get(), out)) return false;
  // Hello's reply comes first, then the call's (a signal may come between).
  int answers = 0;
  for (;;) {
    // The fixed header's 16 bytes hold both lengths needed to tell where the message ends.
    while (in.size() >= 16) {
      if (in[0] != 'l') return false;  // the bus answers in the caller's order
      const std::uint32_t body = ReadU32(&in[4]), fields = ReadU32(&in[12]);
      if (body > kMostMessage || fields > kMostMessage) return false;
      // The fields are padded to 8 before the body, the body not at all: 61 bytes of fields and 9
      // of body make 16 + 61 = 77, padded to 80, and 89 in all.
      const std::size_t total = ((16 + std::size_t{fields} + 7) & ~std::size_t{7}) + body;
      if (in.size() < total) break;
      // Replies are counted, not matched by serial, and other message types are dropped. An error
      // counts too, so true means answered, not that the call succeeded.
      if (in[1] == kMethodReturn || in[1] == kError) ++answers;
      if (answers == 2) return true;
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(total));
    }
    if (!ReadMore(socket.Get(), in, deadline)) return false;
  }
}

}  // namespace vintrel::linux_backend::wayland
