/*
 * Checks that OneLine flattens a text to a single line: CR LF counts as one break and gives one
 * blank, while two LFs in a row give two.
 */
#include <gtest/gtest.h>

#include "platform/linux/message_box.h"

namespace vintrel::linux_backend {
namespace {

TEST(OneLineTest, EveryLineBreakBecomesOneBlank) {
  EXPECT_EQ(OneLine("Error Number Returned: -2147024894 Error Message: x"),
            "Error Number Returned: -2147024894 Error Message: x");
  EXPECT_EQ(OneLine("first\nsecond"), "first second");
  EXPECT_EQ(OneLine("first\r\nsecond"), "first second");
  EXPECT_EQ(OneLine("first\rsecond"), "first second");
  EXPECT_EQ(OneLine("\n\nend\n"), "  end ");
  EXPECT_EQ(OneLine(""), "");
}

}  // namespace
}  // namespace vintrel::linux_backend
