/*
 * Follows the account of what one buffer has yet to redraw. It starts owing the whole frame, Paid
 * clears the debt, and Add puts in either a list of rectangles or, given null, the whole frame.
 */
#include "platform/linux/wayland/owed_changes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintrel::linux_backend::wayland {
namespace {

using software_device::FrameRect;

// A buffer that draws less than it owes shows stale snow until the next
// whole redraw: what it owes must hold every change since it was drawn.
TEST(OwedChangesTest, ABufferOwesEveryChangeSinceItWasDrawnOrTheWholeFrame) {
  OwedChanges owed;
  EXPECT_TRUE(owed.Whole()) << "a new buffer has never been drawn";

  owed.Paid();
  EXPECT_TRUE(owed.Nothing());

  const std::vector<FrameRect> first{{0, 0, 4, 4}, {10, 10, 12, 12}};
  const std::vector<FrameRect> second{{100, 100, 104, 104}};
  const std::span<const FrameRect> firstSpan(first), secondSpan(second);
  // Both lists are kept, in the order they were added, so index 2 below is the only rectangle of
  // the second.
  owed.Add(&firstSpan);
  owed.Add(&secondSpan);
  ASSERT_FALSE(owed.Whole());
  ASSERT_EQ(owed.Rects().size(), 3U);
  EXPECT_EQ(owed.Rects()[2].X0, 100);

  owed.Add(nullptr);
  EXPECT_TRUE(owed.Whole()) << "a change of the whole frame";
  owed.Add(&firstSpan);
  EXPECT_TRUE(owed.Whole()) << "parts added to a whole redraw stay in it";
  owed.Paid();
  EXPECT_TRUE(owed.Nothing());
}

TEST(OwedChangesTest, PastTheMostRectanglesItOwesTheWholeFrame) {
  OwedChanges owed;
  // A new buffer owes the whole frame, which would swallow any parts added, so it is paid first to
  // let the rectangles be counted.
  owed.Paid();
  const std::vector<FrameRect> many(OwedChanges::kMostRects, FrameRect{0, 0, 1, 1});
  const std::span<const FrameRect> manySpan(many);
  owed.Add(&manySpan);
  EXPECT_FALSE(owed.Whole()) << "exactly the most is still kept as parts";
  const std::vector<FrameRect> one{{5, 5, 6, 6}};
  const std::span<const FrameRect> oneSpan(one);
  // One rectangle past kMostRects turns the debt into a whole redraw.
  owed.Add(&oneSpan);
  EXPECT_TRUE(owed.Whole());
  EXPECT_TRUE(owed.Rects().empty()) << "the list is let go";
}

}  // namespace
}  // namespace vintrel::linux_backend::wayland
