#pragma once
// A Unix socket where a Wayland compositor's would be, that takes
// connections and never answers them, as a stopped compositor, or something
// else behind the name, would. WAYLAND_DISPLAY may name it by its full path.

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vintrel::test_support {

class MuteWaylandSocket {
 public:
  MuteWaylandSocket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    std::string folder = (std::filesystem::temp_directory_path() / "vintrel-mute-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    folder_ = folder;
    path_ = (folder_ / "wayland-mute").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0) {
      throw std::system_error(errno, std::generic_category(), "a listening socket at " + path_);
    }
  }
  ~MuteWaylandSocket() {
    ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  MuteWaylandSocket(const MuteWaylandSocket&) = delete;
  MuteWaylandSocket& operator=(const MuteWaylandSocket&) = delete;

  // As WAYLAND_DISPLAY names it.
  [[nodiscard]] const std::string& Name() const { return path_; }

 private:
  int fd_;
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace vintrel::test_support
