/*
 * Turns the session's display variables into a name and takes an exclusive lock on a file of that
 * name. SessionKey makes the text that the constructor puts into the path as given. The
 * constructor settles the outcome once, and the lock then lasts until the descriptor in lock_
 * closes.
 */
#include "platform/linux/idle/watcher_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vintrel::linux_backend::idle {
namespace {

std::string FileNameSafe(std::string_view text) {
  std::string safe;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == ':';
    // A '/' becomes '_', so "/run/way-0" gives "_run_way-0" and stays one path component.
    safe += plain ? c : '_';
  }
  return safe;
}

// ":1", "unix:1", ":1.0" are one display; "host:1" another.
std::string WithoutScreen(std::string_view display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) {
    return std::string(display);
  }
  std::string_view host = display.substr(0, colon);
  if (host == "unix") {
    host = {};
  }
  std::string_view number = display.substr(colon + 1);
  // Without a dot, find gives npos and substr keeps the whole number.
  number = number.substr(0, number.find('.'));
  return std::string(host) + ":" + std::string(number);
}

// A folder of the user's own, made if need be; empty, with `why`, when
// there is none to trust.
std::string RuntimeFolder(std::string& why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') {
    return runtime;
  }
  const std::string own = "/tmp/vintrel-" + std::to_string(::getuid());
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "can't make " + own + ": " + std::strerror(errno);
    return {};
  }
  struct stat status {};
  // The folder may have existed already (EEXIST above). lstat doesn't follow a symbolic link, so a
  // link fails the directory test; mode 0750 fails too, as 0750 & 0077 is 0050.
  if (::lstat(own.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
      (status.st_mode & 0077) != 0) {
    why = own + " is not a private folder of this user's";
    return {};
  }
  return own;
}

}  // namespace

std::string SessionKey(const char* waylandDisplay, const char* x11Display) {
  if (waylandDisplay != nullptr && *waylandDisplay != '\0') {
    return "wayland-" + FileNameSafe(waylandDisplay);
  }
  if (x11Display != nullptr && *x11Display != '\0') {
    return "x11-" + FileNameSafe(WithoutScreen(x11Display));
  }
  return {};
}

WatcherLock::WatcherLock(std::string_view session, std::string folder) {
  if (folder.empty()) {
    folder = RuntimeFolder(why_);
    if (folder.empty()) {
      return;
    }
  }
  file_ = folder + "/vintrel-idle-" + std::string(session) + ".lock";
  // O_CLOEXEC matters for the lock: a flock belongs to the open file, so a program that inherited
  // the descriptor would keep it held after the watcher ended.
  lock_ = OwnedFd(::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock_.Get() < 0) {
    why_ = "can't open " + file_ + ": " + std::strerror(errno);
    return;
  }
  // The file is never removed, so only the lock, not the file's existence, says that a watcher
  // runs.
  if (::flock(lock_.Get(), LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::Taken;
  } else if (errno == EWOULDBLOCK) {
    outcome_ = Outcome::HeldByAnother;
  } else {
    why_ = "can't lock " + file_ + ": " + std::strerror(errno);
  }
}

}  // namespace vintrel::linux_backend::idle
