/*
 * Pins down, with literal inputs and results, the text helpers behind a message box. One flattens
 * line breaks to blanks, one puts in breaks to fit a width, and one returns the wrapped prompt as
 * separate lines. Flattening also serves as the proof that wrapping loses no text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/box/box_text.h"

namespace vintrel::linux_backend {
namespace {

TEST(OneLineTest, EveryLineBreakBecomesOneBlank) {
  EXPECT_EQ(OneLine("Error Number Returned: -2147024894 Error Message: x"),
            "Error Number Returned: -2147024894 Error Message: x");
  EXPECT_EQ(OneLine("first\nsecond"), "first second");
  EXPECT_EQ(OneLine("first\r\nsecond"), "first second");
  EXPECT_EQ(OneLine("first\rsecond"), "first second");
  // Three breaks give three blanks: runs aren't merged and the ends aren't trimmed.
  EXPECT_EQ(OneLine("\n\nend\n"), "  end ");
  EXPECT_EQ(OneLine(""), "");
}

TEST(WrapForBoxTest, BreaksAtBlanksWithinTheWidth) {
  struct WrapCase {
    const char* prompt;
    std::size_t width;
    const char* wrapped;
  };
  // The width is inclusive: "exactly ten" has 11 characters, so it stays whole at 11 and breaks at
  // 10. A word longer than the width is left in one piece.
  const WrapCase cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"exactly ten", 11, "exactly ten"},
      {"exactly ten", 10, "exactly\nten"},
      {"averyveryverylongword and more", 8, "averyveryverylongword\nand more"},
      {"kept\nbreak here", 20, "kept\nbreak here"},
      {"", 5, ""},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(WrapForBox(c.prompt, c.width), c.wrapped) << c.prompt;
  }
}

TEST(WrapForBoxTest, KeepsEveryCharacterButTheBlanksItBreaksAt) {
  const std::string prompt =
      "Error Number Returned: -2147024894 Error Message: The picture file \"/tmp/x/flake.bmp\" was not found.";
  std::string wrapped = WrapForBox(prompt, 30);
  for (std::size_t start = 0, end = 0; start < wrapped.size(); start = end + 1) {
    end = wrapped.find('\n', start);
    if (end == std::string::npos) {
      end = wrapped.size();
    }
    EXPECT_LE(end - start, 30U) << wrapped.substr(start, end - start);
  }
  // Each break replaced exactly one blank, so turning breaks back into blanks must restore the
  // prompt.
  EXPECT_EQ(OneLine(wrapped), prompt);
}

TEST(BoxLinesTest, EachBreakStartsALineAndACrLfPairIsOneBreak) {
  struct LinesCase {
    const char* prompt;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // An empty prompt still gives one line, and a break at the end leaves an empty last line.
  const LinesCase cases[] = {
      {"", 60, {""}},
      {"one line", 60, {"one line"}},
      {"first\nsecond", 60, {"first", "second"}},
      {"first\r\nsecond", 60, {"first", "second"}},
      {"ends with a break\n", 60, {"ends with a break", ""}},
      {"a b c d", 3, {"a b", "c d"}},
  };
  for (const LinesCase& c : cases) {
    EXPECT_EQ(BoxLines(c.prompt, c.width), c.lines) << c.prompt;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
