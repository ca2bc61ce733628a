// The flake field: the scatter, one frame of motion, the margins and the wrap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "saver_fixture.h"

namespace vintrel {
namespace {

// Drives the flake field with scripted random numbers, so that a test knows which draw decides
// what. The fixture hands out a list of values in order and counts the draws, while the tests set
// up flake records, run the scatter, one validation or a whole frame, and read the records back.
// Two tests use the real sequence instead: one for the range of the scatter, one to hold two ways
// of moving the flakes against each other, byte by byte.
constexpr float kJustBelowOne = 0.99999994F;

class SnowfallTest : public SaverTest {
 protected:
  // Both the count of draws and the index of the next value: setting it to 0 replays the list, and
  // past the end of the list each draw is 0.
  int draws = 0;
  std::vector<float> values;

  void SetUp() override {
    runtime.Random().Replace([this] {
      const float value = static_cast<std::size_t>(draws) < values.size() ? values[static_cast<std::size_t>(draws)]
                                                                           : 0.0F;
      ++draws;
      return value;
    });
  }
  // Bounds 0 to count give one record more than there are flakes; the flakes are 1 to count. The
  // saver's count and the array must change together, or a pass runs beyond the field.
  void SizeField(std::int16_t count) {
    saver.lNumberOfFlakes = count;
    frmMainInspector::Flakes(saver).ReDim(0, count);
  }
  SnowFlake& Flake(std::int32_t index) { return frmMainInspector::Flakes(saver)(index); }
};

TEST_F(SnowfallTest, ScatterPlacesFlakesOnWholePixelsOfTheTopRows) {
  SizeField(3);
  // Each flake takes two draws, X then Y. 0.5 gives Int(0.5 * 640) + 1 = 321 and 0.25 gives
  // Int(0.25 * 400) + 1 = 101; the largest float below one must still give 640 and 400.
  values = {0.0F, 0.0F, kJustBelowOne, kJustBelowOne, 0.5F, 0.25F};
  frmMainInspector::ScatterFlakes(saver);
  EXPECT_EQ(draws, 6);
  EXPECT_EQ(Flake(1).X, 1.0F);
  EXPECT_EQ(Flake(1).Y, 1.0F);
  EXPECT_EQ(Flake(2).X, 640.0F);  // never 641
  EXPECT_EQ(Flake(2).Y, 400.0F);  // never 401
  EXPECT_EQ(Flake(3).X, 321.0F);
  EXPECT_EQ(Flake(3).Y, 101.0F);
  for (std::int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(Flake(i).XSpeed, 0.1F);
    EXPECT_EQ(Flake(i).YSpeed, 0.3F);
  }
  // Record 0 is never touched.
  EXPECT_EQ(Flake(0).X, 0.0F);
  EXPECT_EQ(Flake(0).XSpeed, 0.0F);
}

TEST_F(SnowfallTest, ScatterOfTheDefaultSequenceGivesWholeNumbersInRange) {
  // Takes out the scripted values from SetUp, so the runtime's own sequence is drawn from.
  runtime.Random().Replace(nullptr);
  // The largest count a 16-bit integer holds. The loop below needs its 32-bit index, as a 16-bit
  // one could not step past 32767 to end.
  SizeField(32767);
  frmMainInspector::ScatterFlakes(saver);
  for (std::int32_t i = 1; i <= 32767; ++i) {
    const SnowFlake& flake = Flake(i);
    ASSERT_TRUE(flake.X >= 1.0F && flake.X <= 640.0F && flake.X == std::floor(flake.X)) << i;
    ASSERT_TRUE(flake.Y >= 1.0F && flake.Y <= 400.0F && flake.Y == std::floor(flake.Y)) << i;
  }
}

TEST_F(SnowfallTest, NoFlakesMeansNoDrawsAndNoMotion) {
  SizeField(0);
  frmMainInspector::ScatterFlakes(saver);
  saver.MoveFlake();
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(Flake(0).X, 0.0F);
}

struct ValidateCase {
  const char* what;
  float x, y, xSpeed;  // after the frame's addition
  float jitter, wrap;
  float expectedX, expectedY, expectedXSpeed;
};

TEST_F(SnowfallTest, ValidatePositionJittersHoldsTheMarginsAndWraps) {
  // The jitter comes first, then the side margins, then the bottom. At X 4.9 with speed -0.1, a
  // jitter of 0.75 flips the speed to 0.1 and the margin flips it back; with 0.25 only the margin
  // flips it. A wrap picks its column after the margin check, which is why X may be left at 1.
  const ValidateCase cases[] = {
      {"on the left margin", 5.0F, 100.0F, 0.1F, 0.25F, 0, 5.0F, 100.0F, 0.1F},
      {"on the right margin", 630.0F, 100.0F, 0.1F, 0.75F, 0, 630.0F, 100.0F, -0.1F},
      {"left of the margin", 4.9F, 100.0F, -0.1F, 0.25F, 0, 5.0F, 100.0F, 0.1F},
      {"left, jitter first", 4.9F, 100.0F, -0.1F, 0.75F, 0, 5.0F, 100.0F, -0.1F},
      {"right of the margin", 630.1F, 100.0F, 0.1F, 0.25F, 0, 630.0F, 100.0F, -0.1F},
      {"a half does not flip", 300.0F, 100.0F, 0.1F, 0.5F, 0, 300.0F, 100.0F, 0.1F},
      {"just above a half flips", 300.0F, 100.0F, 0.1F, 0.50000006F, 0, 300.0F, 100.0F, -0.1F},
      {"on the bottom margin", 300.0F, 475.0F, 0.1F, 0.0F, 0, 300.0F, 475.0F, 0.1F},
      {"past the bottom, leftmost", 300.0F, 475.1F, -0.1F, 0.0F, 0.0F, 1.0F, 5.0F, -0.1F},
      {"past the bottom, rightmost", 300.0F, 475.1F, 0.1F, 0.0F, kJustBelowOne, 630.0F, 5.0F, 0.1F},
      {"scattered right of the field", 640.1F, 50.3F, 0.1F, 0.25F, 0, 630.0F, 50.3F, -0.1F},
  };
  for (const auto& c : cases) {
    SizeField(1);
    Flake(1) = SnowFlake{c.x, c.y, c.xSpeed, 0.3F};
    values = {c.jitter, c.wrap};
    draws = 0;
    const std::int32_t index = 1;
    saver.Validate_Position(index);
    EXPECT_EQ(Flake(1).X, c.expectedX) << c.what;
    EXPECT_EQ(Flake(1).Y, c.expectedY) << c.what;
    EXPECT_EQ(Flake(1).XSpeed, c.expectedXSpeed) << c.what;
    EXPECT_EQ(Flake(1).YSpeed, 0.3F) << c.what;
    // The second number is drawn only for a wrap, and a Y of 5 marks those rows.
    EXPECT_EQ(draws, c.expectedY == 5.0F ? 2 : 1) << c.what;
    EXPECT_EQ(index, 1);
  }
}

TEST_F(SnowfallTest, MoveFlakeAddsSpeedsThenValidatesEachFlakeInTurn) {
  SizeField(2);
  Flake(1) = SnowFlake{100.0F, 475.0F, 0.1F, 0.3F};  // wraps this frame
  Flake(2) = SnowFlake{200.0F, 10.0F, -0.1F, 0.3F};
  // Flake 1: jitter, then its wrap column; then flake 2's jitter.
  values = {0.75F, 0.003F, 0.75F};
  saver.MoveFlake();
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(Flake(1).Y, 5.0F);
  EXPECT_EQ(Flake(1).X, 2.0F);  // Int(0.003 * 630) + 1, left of the margin for now
  EXPECT_EQ(Flake(1).XSpeed, -0.1F);
  // The flake moves with its old speed, and the jitter of 0.75 turns it only afterwards: the new
  // speed of 0.1 first counts in the next frame.
  EXPECT_EQ(Flake(2).X, 200.0F - 0.1F);
  EXPECT_EQ(Flake(2).Y, 10.0F + 0.3F);
  EXPECT_EQ(Flake(2).XSpeed, 0.1F);
  // The next frame pulls the wrapped flake onto the left margin.
  values.clear();
  draws = 0;
  saver.MoveFlake();
  // From 2 the flake moves to 1.9, the jitter of 0 doesn't flip it, and the margin then sets X to
  // 5 and reverses the speed.
  EXPECT_EQ(Flake(1).X, 5.0F);
  EXPECT_EQ(Flake(1).XSpeed, 0.1F);
}

TEST_F(SnowfallTest, AWrappedFlakeFallsFifteenHundredSixtySevenFramesToTheBottom) {
  SizeField(1);
  Flake(1) = SnowFlake{320.0F, 5.0F, 0.1F, 0.3F};
  values.clear();  // every jitter 0: no flips; X creeps right, well inside
  int frames = 0;
  do {
    saver.MoveFlake();
    ++frames;
    ASSERT_LE(Flake(1).Y, 475.0F);
  } while (Flake(1).Y != 5.0F && frames < 2000);
  // From 5 to 475 is 470, and 470 / 0.3 is about 1566.7, so frame 1567 is the first to pass the
  // margin, and it wraps at once. The limit of 2000 ends the loop if no wrap comes.
  EXPECT_EQ(frames, 1567);
}

TEST(Snowfall, TheFastPassMovesEveryFlakeExactlyAsTheGuardedOne) {
  // Replacing the sequence with one that forwards to a fresh copy of it
  // keeps the values and forces the guarded pass.
  fake::FakeRuntime fastRuntime;
  fake::FakeRuntime guardedRuntime;
  RandomSequence forwarded;
  guardedRuntime.Random().Replace([&] { return forwarded.Next(); });
  Module1 fastProgram(fastRuntime);
  Module1 guardedProgram(guardedRuntime);
  frmMain& fast = fastProgram.MainForm();
  frmMain& guarded = guardedProgram.MainForm();
  // An odd count leaves a remainder after the groups of four.
  for (frmMain* saver : {&fast, &guarded}) {
    // 1999 is 499 groups of four and three left over.
    saver->lNumberOfFlakes = 1999;
    frmMainInspector::Flakes(*saver).ReDim(0, 1999);
    frmMainInspector::ScatterFlakes(*saver);
  }
  int wraps = 0;
  // A flake from the top row needs about 474 / 0.3 = 1580 frames to reach the bottom, so 2500
  // frames let every flake wrap at least once.
  for (int frame = 0; frame < 2500; ++frame) {
    fast.MoveFlake();
    guarded.MoveFlake();
    for (std::int32_t i = 0; i <= 1999; ++i) {
      const SnowFlake& a = frmMainInspector::Flakes(fast)(i);
      const SnowFlake& b = frmMainInspector::Flakes(guarded)(i);
      // Comparing bytes is stricter than comparing floats, and stopping at the first difference
      // names the frame where the two passes part.
      ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "frame " << frame << " flake " << i;
      wraps += a.Y == 5.0F ? 1 : 0;
      // Record 0 is no flake and stays at zero, so it is left out. Flakes scattered as far right
      // as 640 are already back at 630 after one frame.
      ASSERT_TRUE(i == 0 || (a.X >= 1.0F && a.X <= 630.0F && a.Y >= 1.0F && a.Y <= 475.0F)) << i;
    }
  }
  EXPECT_GT(wraps, 1000);  // the wrap, with its extra draw, was exercised
  EXPECT_TRUE(fastRuntime.messageBoxes.empty());
}

TEST_F(SnowfallTest, AFlakeOutsideTheFieldIsReportedPerStepAndThePassGoesOn) {
  SizeField(1);
  Flake(1) = SnowFlake{100.0F, 100.0F, 0.1F, 0.3F};
  // Only the count is raised, not the array, so index 2 is out of bounds at each access.
  saver.lNumberOfFlakes = 2;  // one more than the field holds
  saver.MoveFlake();
  // Three failing steps of flake 2, each with its own box.
  EXPECT_EQ(Prompts(), std::vector<std::string>(3, "Error in MoveFlake Module."));
  EXPECT_EQ(runtime.messageBoxes[0].title, "SCRNSAVE:Vintrel");
  EXPECT_FLOAT_EQ(Flake(1).Y, 100.3F);
}

}  // namespace
}  // namespace vintrel
