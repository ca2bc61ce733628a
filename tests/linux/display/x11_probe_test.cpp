// The probe that keeps the program from waiting for ever on a display that
// takes the connection and never answers.
#include "platform/linux/display/x11_probe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <optional>
#include <thread>

#include "tests/support/loopback_display.h"

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;

// A display at a port of 127.0.0.1 that answers only if asked to.
class FakeServer {
 public:
  // Without an answerer nothing here calls accept: the kernel completes a connection to a
  // listening socket by itself, so the client is connected and then hears nothing.
  explicit FakeServer(bool answers) : port_(4100) {
    if (answers) {
      answerer_.emplace([fd = port_.Listener()] {
        const int client = ::accept(fd, nullptr, nullptr);
        const char byte = 0;
        // MSG_NOSIGNAL turns a client that has already hung up into an error return, where SIGPIPE
        // would end the whole test program.
        [[maybe_unused]] const auto sent = ::send(client, &byte, 1, MSG_NOSIGNAL);
        ::sleep(1);
        ::close(client);
      });
    }
  }
  ~FakeServer() {
    // The thread blocks in accept until a client connects, so a test that makes an answering
    // server must also probe it, or this join waits for ever.
    if (answerer_) answerer_->join();
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  [[nodiscard]] std::string Display() const { return port_.Name() + ".0"; }

 private:
  // Declared before answerer_, because the constructor hands its listening socket to the thread.
  test_support::LoopbackDisplay port_;
  std::optional<std::thread> answerer_;
};

TEST(DisplayProbe, GivesUpOnADisplayThatTakesTheConnectionAndNeverAnswers) {
  const FakeServer silent(false);
  const auto started = std::chrono::steady_clock::now();
  const std::string reason = DisplayThatDoesNotAnswer(silent.Display(), 300ms);
  EXPECT_NE(reason.find("\"" + silent.Display() + "\" took the connection but did not answer"), std::string::npos)
      << reason;
  // Ten times the 300 ms limit, as slack for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// A real X server that checks who connects: the probe is a proper client,
// with the cookie Xlib would send, and is let in.
TEST(DisplayProbe, SendsTheCookieOfTheAuthorityFile) {
  char folder[] = "/tmp/vintrel-probe-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string authority = std::string(folder) + "/Xauthority";
  ::setenv("XAUTHORITY", authority.c_str(), 1);
  int number = 4450;
  while (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
  const std::string display = ":" + std::to_string(number);
  // The dot stands for MIT-MAGIC-COOKIE-1. The entry is made before the fork, since the server and
  // the probe both take the cookie from this file.
  ASSERT_EQ(std::system(("xauth -q -f " + authority + " add " + display + " . 00112233445566778899aabbccddeeff").c_str()), 0);
  const pid_t server = ::fork();
  if (server == 0) {
    ::execlp("Xvfb", "Xvfb", display.c_str(), "-auth", authority.c_str(), "-nolisten", "tcp", "-noreset", nullptr);
    ::_exit(127);
  }
  DisplayAnswer answer = DisplayAnswer::Unreached;
  // Only Unreached is tried again, as the server needs time to open its socket; 100 tries of 50 ms
  // make at least 5 s before giving up.
  for (int tries = 0; tries < 100 && answer == DisplayAnswer::Unreached; ++tries) {
    std::this_thread::sleep_for(50ms);
    answer = ProbeDisplay(display, 2s);
  }
  EXPECT_EQ(answer, DisplayAnswer::Accepted);
  ::setenv("XAUTHORITY", (std::string(folder) + "/none").c_str(), 1);
  // The file named now is never made, so the probe finds no cookie to send, while the server still
  // has the one given with -auth.
  EXPECT_EQ(ProbeDisplay(display, 2s), DisplayAnswer::Refused) << "without the cookie";
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  ::unsetenv("XAUTHORITY");
  std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(DisplayProbe, GivesUpAtOnceOnAnAuthorityFileThatIsAFifo) {
  char folder[] = "/tmp/vintrel-probe-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/Xauthority";
  // Opening a FIFO to read normally blocks until a writer comes, and none does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::setenv("XAUTHORITY", fifo.c_str(), 1);
  const FakeServer silent(false);
  const auto started = std::chrono::steady_clock::now();
  const std::string reason = DisplayThatDoesNotAnswer(silent.Display(), 2s);
  EXPECT_EQ(reason, "the X authority file \"" + fifo + "\" is no regular file");
  // Below the 2 s limit given to the probe, so a result that came only by waiting out the silent
  // display would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  ::unsetenv("XAUTHORITY");
  std::filesystem::remove_all(folder);
}

TEST(DisplayProbe, LeavesEveryOtherDisplayToXlib) {
  const FakeServer answering(true);
  EXPECT_EQ(DisplayThatDoesNotAnswer(answering.Display(), 2s), "") << "an answer";
  for (const char* display : {"127.0.0.1:4999", ":4999", "unix:4999.0", "tcp/localhost:0", "host::0", ":x", "nocolon"}) {
    EXPECT_EQ(DisplayThatDoesNotAnswer(display, 300ms), "") << display << ": nothing there, or a form Xlib knows";
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
