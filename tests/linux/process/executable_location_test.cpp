/*
 * Checks how the program finds its own folder and base name, joins its arguments into one command
 * line and turns backslashes in paths into slashes. Apart from the lookup of the running program,
 * the checks use fixed inputs and need no files.
 */
#include "platform/linux/process/executable_location.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintrel::linux_backend {
namespace {

struct LocationCase {
  const char* executable;
  const char* folder;
  const char* baseName;
};

TEST(ExecutableLocationTest, FolderHasNoTrailingSeparatorExceptTheRoot) {
  // The path is tidied before it is split: in "/a//b/./c/../vintrel" the double slash, the dot and
  // "c/.." all drop out and leave "/a/b". The base name loses its extension.
  const std::vector<LocationCase> cases{
      {"/opt/vintrel/vintrel", "/opt/vintrel", "vintrel"},
      {"/vintrel", "/", "vintrel"},
      {"/home/u/savers/vintrel.bin", "/home/u/savers", "vintrel"},
      {"/a//b/./c/../vintrel", "/a/b", "vintrel"},
      {"/folder with blanks/vintrel", "/folder with blanks", "vintrel"},
  };
  for (const LocationCase& c : cases) {
    const ExecutableLocation location = LocationOf(c.executable);
    EXPECT_EQ(location.Folder, c.folder) << c.executable;
    EXPECT_EQ(location.BaseName, c.baseName) << c.executable;
  }
}

TEST(ExecutableLocationTest, ThisProgramIsFoundThroughProc) {
  // The argument must not show in the result as long as the lookup through /proc works.
  const ExecutableLocation location = LocationOfThisProgram("ignored");
  EXPECT_EQ(location.BaseName, "vintrel_process_tests");
  // An assertion, because front() and back() on an empty string are undefined.
  ASSERT_FALSE(location.Folder.empty());
  EXPECT_EQ(location.Folder.front(), '/');
  EXPECT_NE(location.Folder.back(), '/');
}

TEST(CommandLineTest, ArgumentsAfterTheProgramJoinedByOneBlank) {
  const char* none[] = {"vintrel"};
  const char* one[] = {"vintrel", "/s"};
  // The empty last argument still gets its separating blank, so the expected line ends in one.
  const char* several[] = {"vintrel", "/c:1234", "two words", ""};
  EXPECT_EQ(CommandLineFrom(1, none), "");
  EXPECT_EQ(CommandLineFrom(0, none), "");
  EXPECT_EQ(CommandLineFrom(2, one), "/s");
  EXPECT_EQ(CommandLineFrom(4, several), "/c:1234 two words ");
}

TEST(NativePathTest, BackslashesBecomeSeparators) {
  EXPECT_EQ(ToNativePath("/opt/vintrel\\vintrel.bmp"), "/opt/vintrel/vintrel.bmp");
  // A root folder gives two separators in a row, which the system accepts.
  EXPECT_EQ(ToNativePath("/\\flake.bmp"), "//flake.bmp");
  // In the escaped literals this is a, two backslashes, b: each backslash becomes one slash, and
  // runs aren't merged.
  EXPECT_EQ(ToNativePath("a\\\\b"), "a//b");
  EXPECT_EQ(ToNativePath("/plain/path"), "/plain/path");
}

}  // namespace
}  // namespace vintrel::linux_backend
