/*
 * Turns a display name into a socket address, connects, sends the X11 setup request and sorts the
 * first byte of the reply, or its absence, into a DisplayAnswer. Parsing yields a Target,
 * connecting yields a Connected that also carries the family and address the cookie lookup needs,
 * and the request is built from both. One deadline covers the connection attempts and the wait for
 * the reply, so a host with several addresses does not get the whole patience for each.
 */
#include "platform/linux/display/x11_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <X11/X.h>
#include <X11/Xauth.h>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend {
namespace {

using Clock = std::chrono::steady_clock;

using Socket = OwnedFd;

// Clamped at 0 because poll takes a negative timeout as a wait without end. Once the deadline has
// passed, poll still looks once and returns at once.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Connects without blocking past the deadline; false when refused or late.
bool Connect(const Socket& socket, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  if (::connect(socket.Get(), address, length) == 0) return true;
  if (errno != EINPROGRESS && errno != EAGAIN) return false;
  // Writable only means that the attempt has ended; SO_ERROR below tells whether it ended in a
  // connection.
  pollfd watched{socket.Get(), POLLOUT, 0};
  if (::poll(&watched, 1, MillisecondsLeft(deadline)) != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

struct Target {
  std::string host;  // empty: this machine's socket
  int number = 0;
};

// The address must suit the family: the host name for FamilyLocal, the raw 4 or 16 address bytes
// in network order for the internet families.
struct Connected {
  Socket socket;
  // Whom the authority file knows the connection as (Xau's families).
  unsigned short family = FamilyLocal;
  std::string address;
};

std::string ThisHost() {
  // gethostname may leave a cut-off name unterminated; the last byte is held back from it and
  // stays zero.
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

// The connection's opening request: little-endian, protocol 11.0, with the
// authority file's cookie for this display if it has one.
std::vector<unsigned char> OpeningRequest(const Connected& connected, int number) {
  // The name length belongs at byte 6 and the data length at byte 8. Left at zero they say that no
  // authorization follows, so these twelve bytes are a whole request by themselves.
  std::vector<unsigned char> request{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string display = std::to_string(number);
  std::array<char, 19> cookieName{"MIT-MAGIC-COOKIE-1"};
  std::array<char*, 1> names{cookieName.data()};
  std::array<int, 1> lengths{static_cast<int>(cookieName.size() - 1)};
  Xauth* const cookie =
      XauGetBestAuthByAddr(connected.family, static_cast<unsigned short>(connected.address.size()),
                           connected.address.data(), static_cast<unsigned short>(display.size()), display.data(),
                           static_cast<int>(names.size()), names.data(), lengths.data());
  if (cookie == nullptr) return request;
  const auto put16 = [&](std::size_t at, unsigned short value) {
    request[at] = static_cast<unsigned char>(value & 0xFFU);
    request[at + 1] = static_cast<unsigned char>(value >> 8U);
  };
  put16(6, cookie->name_length);
  put16(8, cookie->data_length);
  const auto append = [&](const char* bytes, unsigned short length) {
    request.insert(request.end(), bytes, bytes + length);
    // Each field is padded to a multiple of four while its length in the header stays unpadded.
    // The 18-byte name takes the request from 12 to 30, then 32; a 16-byte cookie ends it at 48.
    request.resize((request.size() + 3) / 4 * 4, 0);
  };
  append(cookie->name, cookie->name_length);
  append(cookie->data, cookie->data_length);
  XauDisposeAuth(cookie);
  return request;
}

std::optional<Target> Parse(std::string_view display) {
  if (display.find('/') != std::string_view::npos) return std::nullopt;  // a transport or a path: Xlib's to know
  // The last colon splits the name, so a host with colons of its own stays whole: "::1:0" gives
  // host "::1" and number 0.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos || (colon > 0 && display[colon - 1] == ':')) return std::nullopt;  // DECnet
  Target target;
  target.host = std::string(display.substr(0, colon));
  if (target.host == "unix") target.host.clear();
  const std::string_view rest = display.substr(colon + 1);
  const char* end = rest.data() + rest.size();
  const auto [stop, error] = std::from_chars(rest.data(), end, target.number);
  // The number must end the text or be followed by a dot: ":1.0" gives 1 and the screen is
  // dropped, while ":", ":1x" and ":-1" are turned down.
  if (error != std::errc() || stop == rest.data() || (stop != end && *stop != '.') || target.number < 0) {
    return std::nullopt;
  }
  return target;
}

// A socket connected to the server, or none.
std::optional<Connected> ConnectTo(const Target& target, Clock::time_point deadline) {
  if (target.host.empty()) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(target.number);
    // Linux servers listen in the abstract namespace too; Xlib tries it first.
    for (const bool abstract : {true, false}) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return std::nullopt;
      Socket socket(fd);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::size_t offset = abstract ? 1 : 0;
      std::memcpy(address.sun_path + offset, path.data(), path.size());
      // An abstract name starts with a zero byte and is exactly as long as the length says, so no
      // terminator may be counted; a path counts its terminator. For display 0 both come to 2 + 17
      // + 1 = 20.
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
      if (Connect(socket, reinterpret_cast<const sockaddr*>(&address), length, deadline)) {
        return Connected{std::move(socket), FamilyLocal, ThisHost()};
      }
    }
    return std::nullopt;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Display n listens on TCP port 6000 + n, so "host:10" goes to 6010.
  const std::string port = std::to_string(6000 + target.number);
  if (::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0) return std::nullopt;
  std::optional<Connected> connected;
  for (const addrinfo* at = found; at != nullptr && !connected; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
    if (fd < 0) continue;
    Socket socket(fd);
    if (!Connect(socket, at->ai_addr, at->ai_addrlen, deadline)) continue;
    Connected made{std::move(socket), FamilyLocal, ThisHost()};
    // As Xlib names it: this machine's loopback is the local host.
    if (at->ai_family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
      const auto* bytes = reinterpret_cast<const char*>(&address->sin_addr);
      // The address is in network order, so the first byte is the first octet, and all of
      // 127.x.x.x keeps the local family and host name set above.
      if (bytes[0] != 127) {
        made.family = FamilyInternet;
        made.address = std::string(bytes, 4);
      }
    } else if (at->ai_family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(at->ai_addr);
      if (!IN6_IS_ADDR_LOOPBACK(&address->sin6_addr)) {
        made.family = FamilyInternet6;
        made.address = std::string(reinterpret_cast<const char*>(&address->sin6_addr), 16);
      }
    }
    connected = std::move(made);
  }
  ::freeaddrinfo(found);
  return connected;
}

}  // namespace

DisplayAnswer ProbeDisplay(std::string_view display, std::chrono::milliseconds patience) {
  const std::optional<Target> target = Parse(display);
  if (!target) return DisplayAnswer::Unreached;
  const Clock::time_point deadline = Clock::now() + patience;
  const std::optional<Connected> connected = ConnectTo(*target, deadline);
  if (!connected) return DisplayAnswer::Unreached;
  const Socket& socket = connected->socket;
  const std::vector<unsigned char> request = OpeningRequest(*connected, target->number);
  // MSG_NOSIGNAL turns a server that has already hung up into an error here; otherwise SIGPIPE
  // could end the program.
  if (::send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return DisplayAnswer::Unreached;
  }
  pollfd watched{socket.Get(), POLLIN, 0};
  while (true) {
    // The time left is worked out anew on each turn, so a signal that interrupts the wait does not
    // lengthen it.
    const int ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
    if (ready > 0) break;
    if (ready == 0) return DisplayAnswer::Silent;
    if (errno != EINTR) return DisplayAnswer::Unreached;
  }
  // The answer's first byte: 1 success, 0 failed, 2 more authentication.
  unsigned char status = 0;
  if (::recv(socket.Get(), &status, 1, 0) != 1) return DisplayAnswer::Refused;  // hung up: an answer too
  return status == 1 ? DisplayAnswer::Accepted : DisplayAnswer::Refused;
}

std::string DisplayThatDoesNotAnswer(std::string_view display, std::chrono::milliseconds patience) {
  // Xlib and the probe read the authority file whole, and a FIFO there would
  // hold either for ever.
  if (const char* authority = XauFileName(); authority != nullptr) {
    // stat does not open the file, so a FIFO can't block here. This has to come before the probe,
    // which reads the file for its cookie. A file that is missing passes.
    struct stat status {};
    if (::stat(authority, &status) == 0 && !S_ISREG(status.st_mode)) {
      return "the X authority file \"" + std::string(authority) + "\" is no regular file";
    }
  }
  // Refused and Unreached also give an empty text: neither leaves Xlib waiting, so the caller may
  // go on and let it report the failure.
  if (ProbeDisplay(display, patience) != DisplayAnswer::Silent) return {};
  return "the X display \"" + std::string(display) + "\" took the connection but did not answer within " +
         std::to_string(patience.count() / 1000) + " seconds";
}

}  // namespace vintrel::linux_backend
