// The autostart entry: where it goes, and an Exec line that starts this
// program's own file whatever its path holds.

#include "platform/linux/idle/idle_autostart.h"

#include <gtest/gtest.h>

namespace vintrel::linux_backend::idle {
namespace {

TEST(IdleAutostartTest, GoesInTheConfigFoldersAutostart) {
  EXPECT_EQ(AutostartFolder("/x/config", "/home/u"), "/x/config/autostart");
  // Unset, empty or relative: the default under HOME, as XDG says.
  EXPECT_EQ(AutostartFolder(nullptr, "/home/u"), "/home/u/.config/autostart");
  EXPECT_EQ(AutostartFolder("", "/home/u"), "/home/u/.config/autostart");
  EXPECT_EQ(AutostartFolder("relative", "/home/u"), "/home/u/.config/autostart");
}

TEST(IdleAutostartTest, ExecNamesTheProgramAsOneWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/vintrel", "/usr/bin/vintrel"},
      {"/opt/my apps/vintrel", R"("/opt/my apps/vintrel")"},
      // Inside quotes " ` $ \ take a backslash, which the key file doubles.
      {"/opt/a$b/vintrel", R"("/opt/a\\$b/vintrel")"},
      {R"(/opt/a"b/vintrel)", R"("/opt/a\\"b/vintrel")"},
      {"/opt/100%/vintrel", "/opt/100%%/vintrel"},
  };
  for (const auto& [path, word] : cases) {
    EXPECT_EQ(ExecWord(path), word) << path;
  }
}

TEST(IdleAutostartTest, TheEntryStartsTheWatcherWithItsIdleTime) {
  const std::string entry = AutostartEntry("/usr/bin/vintrel", std::chrono::seconds(600));
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0U);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=/usr/bin/vintrel --idle 600\n"), std::string::npos) << entry;
}

}  // namespace
}  // namespace vintrel::linux_backend::idle
