/*
 * Checks the small runtime parts the saver is built on: the random sequence, the array with
 * inclusive bounds and the wrapper that passes over errors. The sequence is tested for
 * repeatability, range, spread and independence of neighbours, and its block-wise cursor is
 * compared with single draws. The array and wrapper tests fix which errors are raised and which
 * get through. Each test makes its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/bounded_array.h"
#include "platform/error.h"
#include "platform/random.h"
#include "snow/snow_flake.h"

namespace vintrel {
namespace {

TEST(RandomSequence, IsTheSameEveryRunAndStaysInRange) {
  RandomSequence first;
  RandomSequence second;
  double sum = 0;
  int aboveHalf = 0;
  constexpr int kDraws = 200000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = first.Next();
    ASSERT_EQ(value, second.Next()) << "draw " << i;
    ASSERT_GE(value, 0.0F);
    ASSERT_LT(value, 1.0F);
    // A multiple of 2^-24, exact as a float. (Its products with 640 or 630
    // need up to 34 bits and are rounded to a float, the same way every run.)
    ASSERT_EQ(std::ldexp(value, 24), std::floor(std::ldexp(value, 24)));
    sum += value;
    aboveHalf += value > 0.5F ? 1 : 0;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  EXPECT_NEAR(static_cast<double>(aboveHalf) / kDraws, 0.5, 0.01);
}

TEST(RandomSequence, NeighbouringValuesAreUncorrelated) {
  RandomSequence sequence;
  double sumProducts = 0;
  float previous = sequence.Next();
  constexpr int kDraws = 200000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = sequence.Next();
    // Subtracting the mean of 0.5 from both factors makes the products of unrelated neighbours
    // cancel out over the run.
    sumProducts += (previous - 0.5) * (value - 0.5);
    previous = value;
  }
  // The correlation of neighbours: 0 for independent values, 1/12 variance.
  EXPECT_NEAR(sumProducts / kDraws * 12.0, 0.0, 0.02);
}

TEST(RandomSequence, CursorsDrawWhatNextWouldHaveDrawn) {
  // Around the start and where the high half of the position changes.
  for (const std::uint64_t start : {0ULL, 0xFFFFFFFAULL, 0xFFFFFFFDULL, 0x1FFFFFFFFULL}) {
    RandomSequence reference(start);
    RandomSequence drawn(start);
    {
      RandomSequence::Cursor cursor(drawn);
      // Each round draws four values and then one, so the groups of four begin at offsets 0, 5, 10
      // and 15 and meet each alignment to four once.
      for (int round = 0; round < 4; ++round) {
        const Float4 four = cursor.NextFour();
        for (int lane = 0; lane < 4; ++lane) {
          ASSERT_EQ(four[lane], reference.Next()) << start << " round " << round << " lane " << lane;
        }
        ASSERT_EQ(cursor.Next(), reference.Next()) << start;
      }
    }
    // The cursor hands its position back.
    EXPECT_EQ(drawn.Position(), reference.Position());
    EXPECT_EQ(drawn.Next(), reference.Next());
  }
}

TEST(RandomSequence, TestsCanReplaceIt) {
  RandomSequence sequence;
  std::vector<float> values{0.25F, 0.75F};
  std::size_t next = 0;
  // The callable refers to the local vector and index, so both must outlive its use, and no more
  // than two values may be drawn.
  sequence.Replace([&] { return values[next++]; });
  EXPECT_EQ(sequence.Next(), 0.25F);
  EXPECT_EQ(sequence.Next(), 0.75F);
}

TEST(BoundedArray, SizesToInclusiveBoundsWithZeroedRecords) {
  BoundedArray<SnowFlake> flakes;
  flakes.ReDim(0, 3);
  EXPECT_EQ(flakes.LBound(), 0);
  // The upper bound is itself an index: 0 to 3 holds four records.
  EXPECT_EQ(flakes.UBound(), 3);
  flakes(3).X = 7.0F;
  flakes.ReDim(0, 5);  // afresh: old values gone
  for (std::int32_t i = 0; i <= 5; ++i) {
    EXPECT_EQ(flakes(i).X, 0.0F);
    EXPECT_EQ(flakes(i).YSpeed, 0.0F);
  }
  flakes.ReDim(0, 0);
  EXPECT_EQ(flakes.UBound(), 0);
}

TEST(BoundedArray, OutOfBoundsRaisesNine) {
  BoundedArray<SnowFlake> flakes;
  flakes.ReDim(0, 2);
  // Just below the range, just above it, and far outside.
  for (const std::int32_t index : {-1, 3, 1 << 30}) {
    try {
      static_cast<void>(flakes(index));
      ADD_FAILURE() << index;
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), kErrSubscriptOutOfRange);
    }
  }
  // An upper bound below the lower one raises an error instead of giving an empty array.
  EXPECT_THROW(flakes.ReDim(0, -1), Error);
}

TEST(ResumeNext, PassesOverErrorsButNeverTheEndOfTheProcess) {
  int after = 0;
  ResumeNext([] { throw Error(5, "Invalid procedure call"); });
  ++after;
  EXPECT_EQ(after, 1);
  // ProcessEnd has to pass through ResumeNext, so a step run under it can still end the process.
  EXPECT_THROW(ResumeNext([] { throw ProcessEnd{}; }), ProcessEnd);
}

}  // namespace
}  // namespace vintrel
