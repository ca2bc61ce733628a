/*
 * Tries CallOnBus against a private dbus-daemon, against addresses with no bus behind them and
 * against a socket that stays silent, then checks where SessionBusAddress looks. A true result
 * means that some answer came, even an error; false means that none did. OwnBus starts the daemon
 * and removes it with its folder, so the user's own session bus is not touched.
 */
#include "platform/linux/wayland/session_bus_call.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace vintrel::linux_backend::wayland {
namespace {

using namespace std::chrono_literals;

// A session bus of the test's own: dbus-daemon on a socket in a fresh folder.
class OwnBus {
 public:
  // The process id in the folder's name keeps test processes running side by side apart.
  OwnBus() : folder_(std::filesystem::temp_directory_path() / ("vintrel-bus-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    address_ = "unix:path=" + (folder_ / "bus").string();
    const std::string listen = "--address=" + address_;
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"), const_cast<char*>(listen.c_str()), nullptr};
    // On failure the id may be left unspecified, so it is set back to -1, which the destructor and
    // Running both read as no daemon.
    if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    // The daemon makes its socket some time after the spawn returns, so this waits for the file,
    // up to 200 times 10 ms, about two seconds.
    for (int tries = 0; tries < 200 && !std::filesystem::exists(folder_ / "bus"); ++tries) {
      std::this_thread::sleep_for(10ms);
    }
  }
  OwnBus(const OwnBus&) = delete;
  OwnBus& operator=(const OwnBus&) = delete;
  ~OwnBus() {
    // The check matters: kill with -1 would signal every process the user may signal. Waiting
    // before the folder is removed makes sure the daemon has ended and leaves no zombie.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }
  // A daemon that was spawned may still have failed to listen, so its socket must exist too.
  [[nodiscard]] bool Running() const { return pid_ > 0 && std::filesystem::exists(folder_ / "bus"); }
  [[nodiscard]] const std::string& Address() const { return address_; }
  [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string address_;
  pid_t pid_ = -1;
};

BusMessage OverviewClosed() {
  return BusMessage(2, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set")
      .String("org.gnome.Shell")
      .String("OverviewActive")
      .BooleanVariant(false);
}

TEST(SessionBusCallTest, TheBusAnswersACallItCanRouteAndOneToANameNoOneHas) {
  const OwnBus bus;
  ASSERT_TRUE(bus.Running()) << "no dbus-daemon could be started";
  // The bus's own interface: a reply.
  EXPECT_TRUE(CallOnBus(
      bus.Address(),
      BusMessage(2, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"), 2s));
  // GNOME Shell's, with no GNOME Shell: an error, which is an answer too,
  // at once (the call starts no service).
  const auto before = std::chrono::steady_clock::now();
  // The time limit below tells a prompt error from a call that merely sat out its two seconds.
  EXPECT_TRUE(CallOnBus(bus.Address(), OverviewClosed(), 2s));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST(SessionBusCallTest, NoBusOrASilentOneIsNoAnswer) {
  const OwnBus bus;
  EXPECT_FALSE(CallOnBus("unix:path=" + (bus.Folder() / "nothing-here").string(), OverviewClosed(), 1s));
  EXPECT_FALSE(CallOnBus("", OverviewClosed(), 1s));
  EXPECT_FALSE(CallOnBus("tcp:host=localhost,port=1", OverviewClosed(), 1s));
  // A socket that takes the connection and never says a word: given up by the patience.
  const std::filesystem::path silent = bus.Folder() / "silent";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // The copy stops one byte short, and the structure was zeroed, so the path always ends in a
  // zero.
  silent.string().copy(where.sun_path, sizeof where.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
  // The kernel completes a connection into the backlog without an accept, so the caller connects
  // and then waits for words that never come.
  ASSERT_EQ(listen(listener, 1), 0);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(CallOnBus("unix:path=" + silent.string(), OverviewClosed(), 300ms));
  const auto took = std::chrono::steady_clock::now() - before;
  // Slightly under the 300 ms of patience, to leave room for rounding in the wait.
  EXPECT_GE(took, 290ms);
  EXPECT_LT(took, 2s);
  close(listener);
}

TEST(SessionBusCallTest, TheAddressComesFromTheEnvironmentElseTheRuntimeFolder) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before the variable is changed, as the pointer from getenv may not outlive setenv or
  // unsetenv.
  const std::string restore = saved != nullptr ? saved : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/elsewhere", 1);
  EXPECT_EQ(SessionBusAddress(), "unix:path=/run/elsewhere");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
  EXPECT_EQ(SessionBusAddress(), "unix:path=/run/user/1234/bus");
  if (saved != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
}

}  // namespace
}  // namespace vintrel::linux_backend::wayland
