/*
 * Checks within a bounded time whether the X server behind a display name answers at all. The name
 * is parsed into a host and a number, a non-blocking socket is connected, an opening request is
 * sent and the wait for an answer begins. One deadline is shared by the connection attempts and
 * that wait. The result is empty in every case but one: a server that took the connection and the
 * request, then stayed silent until the deadline.
 */
#include "platform/linux/x11/display_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace vintrel::linux_backend {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on scope exit, whichever return is taken; a copy would close
// the same number twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  [[nodiscard]] int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Never negative, since poll takes a negative timeout as waiting without end; past the deadline, 0
// makes it look once and return.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Connects without blocking past the deadline; false when refused or late.
bool Connect(const Socket& socket, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  if (::connect(socket.Get(), address, length) == 0) return true;
  if (errno != EINPROGRESS && errno != EAGAIN) return false;
  pollfd watched{socket.Get(), POLLOUT, 0};
  if (::poll(&watched, 1, MillisecondsLeft(deadline)) != 1) return false;
  // Poll reports a failed connection as ready too, so the socket's pending error decides whether
  // it was made.
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

struct Target {
  std::string host;  // empty: this machine's socket
  int number = 0;
};

std::optional<Target> Parse(std::string_view display) {
  if (display.find('/') != std::string_view::npos) return std::nullopt;  // a transport or a path: Xlib's to know
  // The last colon splits the name, so a host may hold colons itself. In ":1.0" the host is empty,
  // the number is 1 and the screen after the dot is ignored.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos || (colon > 0 && display[colon - 1] == ':')) return std::nullopt;  // DECnet
  Target target;
  target.host = std::string(display.substr(0, colon));
  if (target.host == "unix") target.host.clear();
  const std::string_view rest = display.substr(colon + 1);
  const char* end = rest.data() + rest.size();
  const auto [stop, error] = std::from_chars(rest.data(), end, target.number);
  if (error != std::errc() || stop == rest.data() || (stop != end && *stop != '.') || target.number < 0) {
    return std::nullopt;
  }
  return target;
}

// A socket connected to the server, or none.
std::optional<int> ConnectTo(const Target& target, Clock::time_point deadline) {
  if (target.host.empty()) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(target.number);
    // Linux servers listen in the abstract namespace too; Xlib tries it first.
    for (const bool abstract : {true, false}) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return std::nullopt;
      Socket socket(fd);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // An abstract name starts with a zero byte, here from the zeroed address, and is delimited
      // by its length, so no terminator is counted. Display 1 has a path of 17 characters: 18
      // bytes with either the leading zero or the file path's terminator.
      const std::size_t offset = abstract ? 1 : 0;
      std::memcpy(address.sun_path + offset, path.data(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
      if (Connect(socket, reinterpret_cast<const sockaddr*>(&address), length, deadline)) {
        // The duplicate outlives Socket, which closes its own descriptor on return; if dup fails,
        // the caller finds -1 and gives up.
        return ::dup(socket.Get());
      }
    }
    return std::nullopt;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + target.number);
  if (::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0) return std::nullopt;
  std::optional<int> connected;
  for (const addrinfo* at = found; at != nullptr && !connected; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
    if (fd < 0) continue;
    Socket socket(fd);
    if (Connect(socket, at->ai_addr, at->ai_addrlen, deadline)) connected = ::dup(socket.Get());
  }
  ::freeaddrinfo(found);
  return connected;
}

}  // namespace

std::string DisplayThatDoesNotAnswer(std::string_view display, std::chrono::milliseconds patience) {
  const std::optional<Target> target = Parse(display);
  if (!target) return {};
  const Clock::time_point deadline = Clock::now() + patience;
  const std::optional<int> connected = ConnectTo(*target, deadline);
  if (!connected || *connected < 0) return {};
  const Socket socket(*connected);
  // The connection's opening request, little-endian, protocol 11.0, with no
  // authorisation: any server answers it at once, if only to refuse it.
  constexpr std::array<unsigned char, 12> kOpening{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE, which could end the
  // process.
  if (::send(socket.Get(), kOpening.data(), kOpening.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kOpening.size())) {
    return {};
  }
  pollfd watched{socket.Get(), POLLIN, 0};
  while (true) {
    const int ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
    if (ready > 0) return {};  // an answer, or the server hung up: either way Xlib won't wait
    if (ready == 0) break;
    // A signal that interrupts the wait isn't an answer: the loop polls again with the time still
    // left.
    if (errno != EINTR) return {};
  }
  return "the X display \"" + std::string(display) + "\" took the connection but did not answer within " +
         std::to_string(patience.count() / 1000) + " seconds";
}

}  // namespace vintrel::linux_backend
