// One watcher a session: the display that names the session, and a lock
// that a second taker is refused while the first holds it.

#include "platform/linux/idle/watcher_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace vintrel::linux_backend::idle {
namespace {

TEST(WatcherLockTest, TheSessionIsItsDisplay) {
  struct Case {
    const char* wayland;
    const char* x11;
    const char* key;
  };
  const Case cases[] = {
      {"wayland-1", ":0", "wayland-wayland-1"},  // a Wayland session's Xwayland is the same session
      {"/run/user/1/w 1", nullptr, "wayland-_run_user_1_w_1"},
      {nullptr, ":1", "x11-:1"},
      {"", ":1.0", "x11-:1"},
      {nullptr, "unix:1", "x11-:1"},
      {nullptr, "host:1.2", "x11-host:1"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionKey(c.wayland, c.x11), c.key)
        << (c.wayland ? c.wayland : "-") << " " << (c.x11 ? c.x11 : "-");
  }
}

TEST(WatcherLockTest, ASecondTakerIsRefusedUntilTheFirstLetsGo) {
  char pattern[] = "/tmp/vintrel-lock-test.XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  {
    auto first = std::make_unique<WatcherLock>("x11-:1", folder);
    ASSERT_EQ(first->Result(), WatcherLock::Outcome::Taken) << first->Why();
    EXPECT_EQ(WatcherLock("x11-:1", folder).Result(), WatcherLock::Outcome::HeldByAnother);
    EXPECT_EQ(WatcherLock("x11-:2", folder).Result(), WatcherLock::Outcome::Taken);  // another session
    first.reset();
    EXPECT_EQ(WatcherLock("x11-:1", folder).Result(), WatcherLock::Outcome::Taken);
  }
  // A link in its place is not followed: it can't be had, and says why.
  std::filesystem::create_symlink("/etc/passwd", folder + "/vintrel-idle-x11-:3.lock");
  const WatcherLock linked("x11-:3", folder);
  EXPECT_EQ(linked.Result(), WatcherLock::Outcome::Unavailable);
  EXPECT_FALSE(linked.Why().empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vintrel::linux_backend::idle
