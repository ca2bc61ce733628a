#pragma once
// A TCP listener on 127.0.0.1 at an X display's port (6000 + n), n the first
// free number from the one given: the kernel takes connections to it, and
// nothing answers them unless its owner does, as with a frozen X server or
// something else behind the port.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace vintrel::test_support {

class LoopbackDisplay {
 public:
  explicit LoopbackDisplay(int firstNumber) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    for (number_ = firstNumber; number_ < firstNumber + 300; ++number_) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + number_));
      if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    }
    ::listen(fd_, 16);
  }
  ~LoopbackDisplay() { ::close(fd_); }
  LoopbackDisplay(const LoopbackDisplay&) = delete;
  LoopbackDisplay& operator=(const LoopbackDisplay&) = delete;

  // As DISPLAY names it: "127.0.0.1:n".
  [[nodiscard]] std::string Name() const { return "127.0.0.1:" + std::to_string(number_); }
  // The listening socket, for an owner that answers.
  [[nodiscard]] int Listener() const { return fd_; }

 private:
  int fd_;
  int number_ = 0;
};

}  // namespace vintrel::test_support
