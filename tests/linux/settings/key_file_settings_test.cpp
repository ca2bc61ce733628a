/*
 * Runs KeyFileSettings against real files in a sandbox: a test lays out a settings.ini or lets
 * Save make one, then checks what Get returns and often the bytes on disk. Each call goes through
 * a fresh object, so a value can only come back by way of the file. Cases that need another user
 * or a lower limit run in a forked child, which sends its outcome back through a pipe as text.
 * Errors are told apart by number: 75 when the file can't be reached or written, 5 when an
 * argument is refused.
 */
#include "platform/linux/settings/key_file_settings.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/linux/settings/settings_file.h"
#include "tests/support/settings_sandbox.h"

namespace vintrel::linux_backend {
namespace {

using test_support::ReadBytes;
using test_support::SettingsSandbox;
using test_support::WriteBytes;

constexpr std::string_view kApp = "vintrel";
constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "Number of Snowflakes";

// What `act` gave, or what it raised ("N description"), in a process of its
// own that first runs `inTheChild`: for conditions that would stay with the
// test's own process (limits, the user it runs as).
std::string OutcomeInAChild(const std::function<std::string()>& act, const std::function<void()>& inTheChild) {
  // Opened before the fork so that both sides hold it; the parent reads, the child writes.
  int told[2];
  if (::pipe(told) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == -1) return "no fork";
  if (child == 0) {
    ::close(told[0]);
    // Runs with the pipe already open: neither a lower descriptor limit nor a change of user
    // closes it, so the outcome can still be sent.
    inTheChild();
    std::string description;
    try {
      description = act();
    } catch (const Error& error) {
      // The number comes first, followed by a blank, so that callers can look for "75 " at the
      // very start.
      description = std::to_string(error.Number()) + " " + error.Description();
    }
    // Written without stdio, because _exit flushes no buffers; it also keeps the child from
    // running the exit handlers it inherited from the test program.
    static_cast<void>(::write(told[1], description.data(), description.size()));
    ::_exit(0);
  }
  ::close(told[1]);
  std::string description;
  char buffer[512];
  // Ends at end of file, which comes only because the parent closed its own writing end above.
  // Reading goes before waitpid: a child with more to say than the pipe holds would otherwise wait
  // for a reader while the parent waits for it.
  for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;) {
    description.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(told[0]);
  ::waitpid(child, nullptr, 0);
  return description;
}

// Gives "saved" only when Save raised nothing; an Error passes through to OutcomeInAChild, which
// turns it into text.
std::string SaveOf(const std::string& value) {
  KeyFileSettings{}.Save(kApp, kSection, kKey, value);
  return "saved";
}
std::string OutcomeOfASaveInAChild(const std::string& value, const std::function<void()>& inTheChild) {
  return OutcomeInAChild([&] { return SaveOf(value); }, inTheChild);
}

// What `act` gave or raised as a user without root's right to read and write
// any file: as this one, or, run as root, as "nobody" given the sandbox,
// which is where a user meets files the cases make unreadable or unwritable.
std::string OutcomeAsAnOrdinaryUser(const SettingsSandbox& sandbox, const std::function<std::string()>& act) {
  // File permissions already bind this user, so nothing has to be given away or dropped.
  if (::geteuid() != 0) {
    return OutcomeInAChild(act, [] {});
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user \"nobody\"";
  // Copied out, since getpwnam's record is static and a later lookup may overwrite it.
  const uid_t user = nobody->pw_uid;
  const gid_t group = nobody->pw_gid;
  // lchown gives away a link itself, not what it points at. The iterator leaves out the folder it
  // starts from, so that one follows separately.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Root())) {
    if (::lchown(entry.path().c_str(), user, group) != 0) return "can't give " + entry.path().string();
  }
  if (::chown(sandbox.Root().c_str(), user, group) != 0) return "can't give the sandbox";
  return OutcomeInAChild(act, [user, group] {
    // The user goes last: once it is no longer root, the process may not change its groups. If a
    // step fails the child ends without a word, and the empty outcome fails the caller's check for
    // "75 ".
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(1);
  });
}
std::string OutcomeOfASaveAsAnOrdinaryUser(const SettingsSandbox& sandbox, const std::string& value) {
  return OutcomeAsAnOrdinaryUser(sandbox, [&] { return SaveOf(value); });
}

class KeyFileSettingsTest : public ::testing::Test {
 protected:
  // Worked out from the environment at each call, so it follows a sandbox or an XDG_CONFIG_HOME
  // set later in the test.
  [[nodiscard]] static std::filesystem::path File() { return KeyFileSettings::FileFor(kApp); }
  // No test stores 100, so getting it back means that nothing usable was found.
  [[nodiscard]] std::string Stored() const { return KeyFileSettings{}.Get(kApp, kSection, kKey, "100"); }

  SettingsSandbox sandbox_;
};

TEST_F(KeyFileSettingsTest, ValuesComeBackExactlyAsSaved) {
  // A key file ends a value at the line end and drops blanks before it, so such characters must be
  // escaped on saving and restored on reading. Backslashes need it as well: a typed \s has to come
  // back as two characters, not as a blank.
  const std::vector<std::string> values = {
      "200",
      "  blanks at both ends  ",
      " ",
      "\t tab first, tab last\t",
      "",
      "letters and 12 digits",
      "-5",
      "Schneeflöckchen ❄ 雪",
      "back\\slash and a trailing one\\",
      "\\s\\n\\t escapes written by hand",
      "line one\nline two\n",
      "\r\n",
      "# not a comment",
      "; not a comment either",
      "a=b=c",
      "[Settings]",
      std::string(70000, '0') + "5",  // longer than any text box of a toolkit need hold
  };
  for (const std::string& value : values) {
    SCOPED_TRACE("value: \"" + value + "\"");
    KeyFileSettings{}.Save(kApp, kSection, kKey, value);
    EXPECT_EQ(Stored(), value);
    // Still exact after the file was loaded and written again around it.
    KeyFileSettings{}.Save(kApp, kSection, "Other", "x");
    EXPECT_EQ(Stored(), value);
  }
}

TEST_F(KeyFileSettingsTest, SavesOverAFileWrittenByHandDoNotMakeItGrow) {
  // Comments, blank lines and groups of a file written by hand: the first
  // save may lay them out anew, the saves after it leave the file as it is.
  WriteBytes(File(), "# top\n[Settings]\nNumber of Snowflakes=5\n\n\n# about the rest\n[Other]\na=1\n[Third]\nb=2\n\n");
  KeyFileSettings{}.Save(kApp, kSection, kKey, "7");
  // The layout after the first save is the measure. Ten more saves of unchanged values, in two
  // groups, would show even a single blank line added each time.
  const std::string laidOut = ReadBytes(File());
  for (int save = 0; save < 5; ++save) {
    KeyFileSettings{}.Save(kApp, kSection, kKey, "7");
    KeyFileSettings{}.Save(kApp, "Other", "a", "1");
  }
  EXPECT_EQ(ReadBytes(File()), laidOut);
}

TEST_F(KeyFileSettingsTest, DefaultComesBackWhenNothingIsStored) {
  EXPECT_EQ(Stored(), "100") << "no file at all";
  EXPECT_FALSE(std::filesystem::exists(sandbox_.ConfigHome())) << "reading must not create anything";

  // Three near misses, each with one part of the address different: the section, the key, the
  // application.
  KeyFileSettings{}.Save(kApp, "Another section", kKey, "7");
  KeyFileSettings{}.Save(kApp, kSection, "Another key", "8");
  KeyFileSettings{}.Save("another-app", kSection, kKey, "9");
  EXPECT_EQ(Stored(), "100") << "only other sections, keys and applications are stored";
  EXPECT_EQ(KeyFileSettings{}.Get(kApp, kSection, kKey, ""), "");
}

TEST_F(KeyFileSettingsTest, SavingKeepsEveryOtherGroupKeyAndComment) {
  WriteBytes(File(),
             "# written by hand\n"
             "[Settings]\n"
             "# about the count\n"
             "Number of Snowflakes=50\n"
             "Speed=fast\n"
             "Name[de]=Schnee\n"
             "\n"
             "[Window]\n"
             "Left=10\n");
  KeyFileSettings{}.Save(kApp, kSection, kKey, "75");

  EXPECT_EQ(Stored(), "75");
  const std::string text = ReadBytes(File());
  // GLib drops comments and translated keys such as Name[de] when loading, unless it is told to
  // keep them; a save that loads and rewrites the file would then lose them.
  for (const char* kept : {"# written by hand\n", "# about the count\n", "Speed=fast\n", "Name[de]=Schnee\n",
                           "[Window]\n", "Left=10\n"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << "lost: " << kept << "\nfile:\n" << text;
  }
  // The old line must be replaced, not joined by a second one for the same key.
  EXPECT_EQ(text.find("=50"), std::string::npos) << text;
}

TEST_F(KeyFileSettingsTest, MalformedFileReadsAsNothingStoredAndIsKeptAside) {
  const std::vector<std::string> malformed = {
      "this is not a key file\n",
      "Number of Snowflakes=300\n[Settings]\n",  // a key before any group
      "[Settings\nNumber of Snowflakes=300\n",   // an unclosed group
      "[Settings]\nNumber of Snowflakes=300\na line without its sign\n",
  };
  for (const std::string& contents : malformed) {
    SCOPED_TRACE("file: " + contents);
    SettingsSandbox sandbox;  // no .bad file from the case before
    WriteBytes(File(), contents);
    // Get alone just falls back to the default; it is the save below that moves the file to .bad
    // and starts a new one.
    EXPECT_EQ(Stored(), "100");

    KeyFileSettings{}.Save(kApp, kSection, kKey, "42");
    EXPECT_EQ(Stored(), "42");
    EXPECT_EQ(ReadBytes(File().string() + ".bad"), contents) << "the user's file must survive";
  }
}

TEST_F(KeyFileSettingsTest, AFileLargerThanAnyStoreWritesIsNothingStoredAndIsKeptAsideWhole) {
  // Key files GLib would take, of 1 MB and of a byte more, padded by a comment.
  const auto sized = [](std::size_t bytes) {
    // The text ends in an open comment, which the x's lengthen to bytes - 1; the final line end
    // makes it exactly the size asked for and still a valid key file.
    std::string text = "[Settings]\nNumber of Snowflakes=5\n#";
    text.resize(bytes - 1, 'x');
    return text + "\n";
  };
  // The limit itself is still allowed: a file of exactly that size is read and saved over in
  // place, one byte more makes it count as malformed.
  const struct {
    const char* name;
    std::string contents;
    const char* stored;
  } cases[] = {
      {"1 MB", sized(kMostSettingsFileBytes), "5"},
      {"1 MB and a byte", sized(kMostSettingsFileBytes + 1), "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsSandbox sandbox;
    WriteBytes(File(), c.contents);
    EXPECT_EQ(Stored(), c.stored);
    KeyFileSettings{}.Save(kApp, kSection, kKey, "6");
    EXPECT_EQ(Stored(), "6");
    const bool keptAside = std::string_view(c.stored) == "100";
    EXPECT_EQ(std::filesystem::exists(File().string() + ".bad"), keptAside);
    if (keptAside) {
      EXPECT_TRUE(ReadBytes(File().string() + ".bad") == c.contents) << "the user's file must survive whole";
    }
  }
  // Nor does a save write a file that could not be read again.
  SettingsSandbox sandbox;
  KeyFileSettings{}.Save(kApp, kSection, kKey, "6");
  try {
    // The value alone fills the limit, so with its group and key the file would go over it. The
    // save must fail before it touches the file, which still gives 6 afterwards.
    KeyFileSettings{}.Save(kApp, kSection, kKey, std::string(kMostSettingsFileBytes, '7'));
    ADD_FAILURE() << "saved";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), 75);
    EXPECT_NE(error.Description().find("more than the 1048576 a settings file may hold"), std::string::npos)
        << error.Description();
  }
  EXPECT_EQ(Stored(), "6");
}

TEST_F(KeyFileSettingsTest, SavesAtOnceOverAMalformedFileAllSucceedAndKeepItAsideOnce) {
  // Two processes saving at the same moment, round after round: each save
  // succeeds, the malformed file ends up kept aside once, byte for byte,
  // and no save's new file is taken for a malformed one.
  constexpr int kRounds = 200;
  const std::string malformed = "this is not a key file\n";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SettingsSandbox sandbox;
    WriteBytes(File(), malformed);
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> savers;
    // Both savers are forked before either may start, so that their saves overlap as much as
    // possible.
    for (const char* value : {"1", "2"}) {
      const pid_t saver = ::fork();
      ASSERT_NE(saver, -1);
      if (saver == 0) {
        ::close(start[1]);
        char go = 0;
        // No byte is ever written: read returns at end of file, once the parent and both savers
        // have closed the writing end. A saver that kept its own copy open would wait forever.
        static_cast<void>(::read(start[0], &go, 1));  // until the parent lets both go
        try {
          KeyFileSettings{}.Save(kApp, kSection, kKey, value);
        } catch (const Error& error) {
          std::fprintf(stderr, "%s\n", error.what());
          ::_exit(1);
        }
        ::_exit(0);
      }
      savers.push_back(saver);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t saver : savers) {
      int status = 0;
      ASSERT_EQ(::waitpid(saver, &status, 0), saver);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const std::string stored = Stored();
    // Either may finish last, so both values are right.
    EXPECT_TRUE(stored == "1" || stored == "2") << stored;
    EXPECT_EQ(ReadBytes(File().string() + ".bad"), malformed);
    // A second copy would mean that one saver moved the other's fresh file aside, or that the bad
    // one was kept twice.
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad.2")) << ReadBytes(File().string() + ".bad.2");
    // One broken round is enough to read; the rest would only repeat it.
    if (HasFailure()) {
      break;
    }
  }
}

TEST_F(KeyFileSettingsTest, ARefusalNamesTheSystemsReason) {
  // A link to itself.
  std::filesystem::create_directories(File().parent_path());
  // The target is the bare file name, which is looked up in the link's own folder and so leads
  // back to the link.
  std::filesystem::create_symlink(File().filename(), File());
  try {
    KeyFileSettings{}.Save(kApp, kSection, kKey, "5");
    ADD_FAILURE() << "saved";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), 75);
    EXPECT_NE(error.Description().find(": Too many levels of symbolic links"), std::string::npos)
        << error.Description();
  }
  // Removes the link itself, so that the next part can put a plain file there.
  std::filesystem::remove(File());

  // Out of file descriptors, in a process of its own: what it was told comes
  // back through a pipe.
  WriteBytes(File(), "[Settings]\nNumber of Snowflakes=3\n");
  const std::string description = OutcomeOfASaveInAChild("5", [] {
    // dup returns the lowest free number, and the limit is one above the highest number allowed.
    // With 0 to 5 open, next is 6, and a limit of 6 leaves nothing to open, while open descriptors
    // keep working.
    const int next = ::dup(0);  // the lowest descriptor free: no more may be opened
    ::close(next);
    const rlimit none{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
    ::setrlimit(RLIMIT_NOFILE, &none);
  });
  EXPECT_EQ(description.rfind("75 ", 0), 0U) << description;
  EXPECT_NE(description.find(File().string() + "\": Too many open files"), std::string::npos) << description;
  // Read in the parent, whose limit is unchanged: the failed save left the old value in place.
  EXPECT_EQ(Stored(), "3");
}

TEST_F(KeyFileSettingsTest, AByteOrderMarkIsTakenAsAnEditorMeansItAndKept) {
  // Left in the text, these three bytes would stand before the #, and the first line would be
  // neither a comment nor a group. So they are skipped on reading and put back in front on saving.
  const std::string bom = "\xEF\xBB\xBF";
  WriteBytes(File(), bom + "# mine\n[Settings]\nNumber of Snowflakes=7\n\n[Window]\nLeft=10\n");
  EXPECT_EQ(Stored(), "7");
  KeyFileSettings{}.Save(kApp, kSection, kKey, "8");
  EXPECT_EQ(Stored(), "8");
  const std::string text = ReadBytes(File());
  EXPECT_EQ(text.rfind(bom + "# mine\n", 0), 0U) << text;
  EXPECT_NE(text.find("[Settings]\nNumber of Snowflakes=8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Window]\nLeft=10\n"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".bad"));
}

TEST_F(KeyFileSettingsTest, AFileWithANulByteIsNeitherReinterpretedNorRewrittenButKeptAsItWas) {
  // GLib's parser drops the rest of the line after a NUL and would read the
  // key of [Other] into [Settings], losing [Other] on the next save.
  using namespace std::string_literals;
  // The s suffix keeps the whole length; made from a plain literal, the string would end at the
  // NUL.
  const std::string contents = "[Settings]\nNumber of Snowflakes=7\n\0[Other]\nKey=v\n"s;
  WriteBytes(File(), contents);
  EXPECT_EQ(Stored(), "100");
  // Key belongs to [Other]; finding it under Settings would mean the group line had been
  // swallowed.
  EXPECT_EQ(KeyFileSettings{}.Get(kApp, kSection, "Key", "none"), "none");

  KeyFileSettings{}.Save(kApp, kSection, kKey, "9");
  EXPECT_EQ(ReadBytes(File().string() + ".bad"), contents) << "the user's file, byte for byte";
  EXPECT_EQ(ReadBytes(File()), "[Settings]\nNumber of Snowflakes=9\n");
}

TEST_F(KeyFileSettingsTest, EachMalformedFileIsKeptAsideAndNoEarlierCopyIsLost) {
  const std::vector<std::string> malformed = {"first bad\n", "second bad\n", "third bad\n"};
  for (const std::string& contents : malformed) {
    WriteBytes(File(), contents);
    KeyFileSettings{}.Save(kApp, kSection, kKey, "1");
  }
  // The first copy has no number and the next ones count from 2, so a copy already there is not
  // overwritten.
  EXPECT_EQ(ReadBytes(File().string() + ".bad"), "first bad\n");
  EXPECT_EQ(ReadBytes(File().string() + ".bad.2"), "second bad\n");
  EXPECT_EQ(ReadBytes(File().string() + ".bad.3"), "third bad\n");
  EXPECT_EQ(Stored(), "1");
}

TEST_F(KeyFileSettingsTest, ALinkStaysALinkAndTheFileItPointsAtIsReplaced) {
  namespace fs = std::filesystem;
  // Only a pattern for the paths in the table: each case runs in a sandbox of its own, and here()
  // moves the absolute paths into that one.
  const fs::path dotfiles = sandbox_.Root() / "dotfiles";
  const struct {
    const char* name;
    fs::path link;           // what settings.ini points at
    fs::path secondLink;     // where that points, when it is a link too
    fs::path target;         // the file at the end
    const char* contents;    // the target's before the save; nullptr: none yet
    const char* kept;        // what the save must keep of it
  } cases[] = {
      {"absolute", dotfiles / "vintrel.ini", {}, dotfiles / "vintrel.ini",
       "# tracked\n[Settings]\nNumber of Snowflakes=3\n", "# tracked\n"},
      {"relative", "../../dotfiles/vintrel.ini", {}, dotfiles / "vintrel.ini",
       "[Settings]\nNumber of Snowflakes=3\n[Window]\nLeft=1\n", "[Window]\nLeft=1\n"},
      {"a link to a link", dotfiles / "current.ini", "real.ini", dotfiles / "real.ini",
       "[Settings]\nNumber of Snowflakes=3\n", "[Settings]\n"},
      {"to a file not there yet", dotfiles / "new.ini", {}, dotfiles / "new.ini", nullptr, "[Settings]\n"},
      {"to a malformed file", dotfiles / "vintrel.ini", {}, dotfiles / "vintrel.ini", "not a key file\n",
       "[Settings]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsSandbox sandbox;
    const fs::path dots = sandbox.Root() / "dotfiles";
    const auto here = [&](const fs::path& path) {
      // A relative path is kept as written, because it counts from the folder the link is in and
      // fits any sandbox.
      return path.is_absolute() ? dots / path.lexically_relative(dotfiles) : path;
    };
    fs::create_directories(dots);
    fs::create_directories(File().parent_path());
    fs::create_symlink(here(c.link), File());
    if (!c.secondLink.empty()) {
      fs::create_symlink(c.secondLink, here(c.link));
    }
    // Without contents the link points at nothing, and the save has to create the file at its end.
    if (c.contents != nullptr) {
      WriteBytes(here(c.target), c.contents);
    }

    KeyFileSettings{}.Save(kApp, kSection, kKey, "4");
    EXPECT_TRUE(fs::is_symlink(File())) << "the link was replaced by a file";
    // The link must also keep its wording: a relative one may not come back as absolute.
    EXPECT_EQ(fs::read_symlink(File()), here(c.link));
    const std::string text = ReadBytes(here(c.target));
    EXPECT_NE(text.find("Number of Snowflakes=4\n"), std::string::npos) << text;
    EXPECT_NE(text.find(c.kept), std::string::npos) << text;
    EXPECT_EQ(Stored(), "4");
    if (std::string_view(c.name) == "to a malformed file") {
      // The copy lies beside the real file, not beside the link.
      EXPECT_EQ(ReadBytes(here(c.target).string() + ".bad"), c.contents);
    }
    // Nothing of the save is left beside either the link or the file.
    for (const fs::path& folder : {File().parent_path(), dots}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
      }
    }
  }
}

TEST_F(KeyFileSettingsTest, TemporaryFilesOfSavesThatWereKilledGoWithTheNextSave) {
  // A process that has ended, as a killed save's has.
  const pid_t ended = ::fork();
  ASSERT_NE(ended, -1);
  if (ended == 0) {
    ::_exit(0);
  }
  // Waiting also clears the child from the process table. Until then its number would still count
  // as a process in use, and the file would look like that of a running save.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string stale = File().string() + ".saving-" + std::to_string(ended);
  // One of a save that still runs, and files that only look a little like ours.
  const std::string running = File().string() + ".saving-" + std::to_string(::getppid());
  // The first carries the number of the process that started this test and still runs; the second
  // has no number after .saving-, and the third lacks that part altogether.
  const std::vector<std::string> kept = {running, File().string() + ".saving-notes", File().string() + ".backup"};
  WriteBytes(File(), "[Settings]\nNumber of Snowflakes=1\n");
  // Cut off in the middle of a key, as a killed write leaves it.
  WriteBytes(stale, "[Settings]\nNumber of Snowfl");
  for (const std::string& other : kept) {
    WriteBytes(other, "mine");
  }

  KeyFileSettings{}.Save(kApp, kSection, kKey, "2");
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const std::string& other : kept) {
    EXPECT_EQ(ReadBytes(other), "mine") << other;
  }
  EXPECT_EQ(Stored(), "2");
}

TEST_F(KeyFileSettingsTest, AValueThatIsNotUtf8ReadsAsTheDefaultAndSavingReplacesOnlyIt) {
  // The bytes ff and fe occur nowhere in UTF-8. Unlike a malformed line they spoil just this
  // value: the file isn't set aside, and Speed survives the save.
  WriteBytes(File(), "[Settings]\nNumber of Snowflakes=\xff\xfe\nSpeed=fast\n");
  EXPECT_EQ(Stored(), "100");
  KeyFileSettings{}.Save(kApp, kSection, kKey, "64");
  EXPECT_EQ(Stored(), "64");
  EXPECT_EQ(KeyFileSettings{}.Get(kApp, kSection, "Speed", ""), "fast");
}

TEST_F(KeyFileSettingsTest, MissingFoldersAreCreated) {
  ::setenv("XDG_CONFIG_HOME", (sandbox_.Root() / "deep" / "er" / "config").c_str(), 1);
  KeyFileSettings{}.Save(kApp, kSection, kKey, "12");
  // Three levels and the application's own folder were all missing before the save.
  EXPECT_TRUE(std::filesystem::is_regular_file(sandbox_.Root() / "deep/er/config/vintrel/settings.ini"));
  EXPECT_EQ(Stored(), "12");
}

TEST_F(KeyFileSettingsTest, AnExistingFileKeepsItsPermissions) {
  WriteBytes(File(), "[Settings]\nNumber of Snowflakes=1\n");
  // A save puts a new file in the old one's place, so the mode has to be carried over; by the
  // usual umask of 022 a private file would become readable to others.
  ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
  KeyFileSettings{}.Save(kApp, kSection, kKey, "2");
  struct stat status {};
  ASSERT_EQ(::stat(File().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
}

struct UnwritablePlace {
  const char* name;
  // Arranges the sandbox so that the settings file can't be written.
  void (*arrange)(const SettingsSandbox& sandbox);
  // Something that is no settings file is where the file goes.
  bool somethingIsThere = false;
};

// The places differ in what stands in the way: a file where a folder is needed, a folder where the
// file is needed, a file system where no folder can be made, and missing permission. Root isn't
// held back by the last, which is why the test acts as an ordinary user.
const UnwritablePlace kUnwritablePlaces[] = {
    {"config folder is a file",
     [](const SettingsSandbox& sandbox) { WriteBytes(sandbox.ConfigHome(), "in the way"); }},
    {"settings file is a folder",
     [](const SettingsSandbox& sandbox) {
       std::filesystem::create_directories(sandbox.ConfigHome() / "vintrel" / "settings.ini");
     },
     true},
    {"config folder on a read-only file system",
     [](const SettingsSandbox&) { ::setenv("XDG_CONFIG_HOME", "/proc/vintrel-no-such-folder", 1); }},
    {"read-only folder",
     [](const SettingsSandbox& sandbox) {
       std::filesystem::create_directories(sandbox.ConfigHome() / "vintrel");
       // Reading and entering the folder stay allowed, creating a file in it does not.
       std::filesystem::permissions(sandbox.ConfigHome() / "vintrel", std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::owner_exec);
     }},
};

TEST_F(KeyFileSettingsTest, AnUnwritablePlaceRaisesAPathFileAccessErrorNamingTheFile) {
  for (const UnwritablePlace& place : kUnwritablePlaces) {
    SCOPED_TRACE(place.name);
    SettingsSandbox sandbox;
    place.arrange(sandbox);
    // Asked for after arrange, which may have pointed XDG_CONFIG_HOME elsewhere.
    const std::string file = KeyFileSettings::FileFor(kApp).string();
    const std::string outcome = OutcomeOfASaveAsAnOrdinaryUser(sandbox, "5");
    EXPECT_EQ(outcome.rfind("75 ", 0), 0U) << outcome;
    EXPECT_NE(outcome.find(file), std::string::npos) << outcome;
    // Read: nothing stored, unless something is there that is no file.
    const std::string read =
        OutcomeAsAnOrdinaryUser(sandbox, [] { return KeyFileSettings{}.Get(kApp, kSection, kKey, "100"); });
    // A file that can't exist there counts as nothing stored and gives the default; a folder under
    // the file's name is an error even for reading.
    if (place.somethingIsThere) {
      EXPECT_EQ(read.rfind("75 ", 0), 0U) << read;
      EXPECT_NE(read.find(file), std::string::npos) << read;
    } else {
      EXPECT_EQ(read, "100");
    }
  }
}

TEST_F(KeyFileSettingsTest, AFileThatCannotBeReadRaisesAPathFileAccessErrorAndIsNotOverwritten) {
  WriteBytes(File(), "[Settings]\nNumber of Snowflakes=33\n");
  // The owner may write but not read. A save that went ahead anyway would replace keys it never
  // saw, so it has to fail as well.
  ASSERT_EQ(::chmod(File().c_str(), 0200), 0);
  // Read, it is not taken for nothing stored.
  const std::string read =
      OutcomeAsAnOrdinaryUser(sandbox_, [] { return "read " + KeyFileSettings{}.Get(kApp, kSection, kKey, "100"); });
  // The lambda puts "read " before a value, so a stored text can't pass for an error number.
  EXPECT_EQ(read.rfind("75 ", 0), 0U) << read;
  EXPECT_NE(read.find(File().string()), std::string::npos) << read;
  const std::string outcome = OutcomeOfASaveAsAnOrdinaryUser(sandbox_, "5");
  EXPECT_NE(outcome, "saved");
  EXPECT_NE(outcome.find(File().string()), std::string::npos) << outcome;
  // Makes the file readable again for the check that its value is still the old one.
  ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
  EXPECT_EQ(Stored(), "33");
}

TEST_F(KeyFileSettingsTest, TheConfigFolderFollowsTheEnvironment) {
  const std::filesystem::path home = sandbox_.Root() / "home";
  // An empty or relative XDG_CONFIG_HOME counts as unset, so that the place doesn't depend on the
  // folder the program was started in.
  const struct {
    const char* xdgConfigHome;  // nullptr: unset
    std::filesystem::path expected;
  } cases[] = {
      {"/somewhere/cfg", "/somewhere/cfg/vintrel/settings.ini"},
      {"", home / ".config/vintrel/settings.ini"},
      {nullptr, home / ".config/vintrel/settings.ini"},
      {"relative/cfg", home / ".config/vintrel/settings.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdgConfigHome != nullptr ? c.xdgConfigHome : "(unset)");
    if (c.xdgConfigHome != nullptr) {
      ::setenv("XDG_CONFIG_HOME", c.xdgConfigHome, 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(KeyFileSettings::FileFor(kApp), c.expected);
  }
  ::unsetenv("XDG_CONFIG_HOME");
  for (const char* unusableHome : {"", "relative/home"}) {
    ::setenv("HOME", unusableHome, 1);
    // The account's home folder differs between machines, so only the path being absolute is
    // checked.
    EXPECT_TRUE(KeyFileSettings::FileFor(kApp).is_absolute())
        << "HOME=\"" << unusableHome << "\" falls back to the account's home folder";
  }
}

TEST_F(KeyFileSettingsTest, ApplicationNamesThatWouldLeaveTheConfigFolderAreRefused) {
  // The name becomes a folder under the config folder, so an empty one, dots and slashes would
  // lead elsewhere. The length of 8 is given because the text would otherwise end at its NUL,
  // after "nul".
  for (const std::string_view application :
       {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("a/b"),
        std::string_view("../escape"), std::string_view("/etc"), std::string_view("nul\0byte", 8)}) {
    SCOPED_TRACE(std::string(application));
    try {
      KeyFileSettings{}.Save(application, kSection, kKey, "1");
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), 5);
    }
    // Unlike a bad section or key, a bad application name is refused on reading too, since no path
    // can be made from it.
    EXPECT_THROW(static_cast<void>(KeyFileSettings{}.Get(application, kSection, kKey, "100")), Error);
  }
  EXPECT_FALSE(std::filesystem::exists(sandbox_.Root() / "escape"));
  // The refusal comes before any folder is created.
  EXPECT_FALSE(std::filesystem::exists(sandbox_.ConfigHome()));
}

TEST_F(KeyFileSettingsTest, WhatTheFileCannotHoldIsRefusedInsteadOfLost) {
  // Each would change its meaning in the file: a ] or line end breaks the group line, = splits the
  // key early, # turns the line into a comment, and blanks around a key are trimmed. The last
  // value has its length given so that the NUL is part of it.
  const struct {
    std::string_view section;
    std::string_view key;
    std::string_view value;
  } cases[] = {
      {"Sett]ings", kKey, "1"},
      {"", kKey, "1"},
      {"Two\nlines", kKey, "1"},
      {kSection, "a=b", "1"},
      {kSection, "#hidden", "1"},
      {kSection, " padded ", "1"},
      {kSection, "", "1"},
      {kSection, kKey, "\xff not UTF-8"},
      {kSection, kKey, std::string_view("cut\0here", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + std::string(c.key));
    try {
      KeyFileSettings{}.Save(kApp, c.section, c.key, c.value);
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), 5);
    }
    // Reading by the same names raises nothing: as they can't be stored, the default is the right
    // answer.
    EXPECT_EQ(KeyFileSettings{}.Get(kApp, c.section, c.key, "default"), "default");
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
