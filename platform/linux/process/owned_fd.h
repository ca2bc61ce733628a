#pragma once
// A file descriptor that closes itself: the one owner of a POSIX descriptor
// for every room of the backend (a settings file, a socket, shared memory).

#include <unistd.h>

#include <utility>

namespace vintrel::linux_backend {

class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) noexcept : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~OwnedFd() { Reset(); }

  // -1 for none.
  [[nodiscard]] int Get() const noexcept { return fd_; }
  // Closes now, for the error a close can report.
  int Close() noexcept { return ::close(std::exchange(fd_, -1)); }

 private:
  void Reset() noexcept {
    if (fd_ >= 0) {
      ::close(std::exchange(fd_, -1));
    }
  }

  int fd_;
};

}  // namespace vintrel::linux_backend
