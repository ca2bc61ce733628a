// One frame of the snowfall: every flake falls by its speed, wanders left or
// right at random, stays between the side margins and starts again at the
// top once it has fallen past the bottom margin.

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/conversions.h"
#include "platform/error.h"
#include "saver/frm_main.h"

namespace vintrel {
namespace {

constexpr float kLeftMargin = 5.0F;
constexpr float kRightMargin = 630.0F;
constexpr float kBottomMargin = 475.0F;
constexpr float kTopAfterWrap = 5.0F;
constexpr float kWrapWidth = 630.0F;
constexpr std::uint32_t kSignBit = 0x80000000U;

// The jitter, the margins and the wrap of one flake whose speeds have just
// been added. `random` is the runtime's sequence or a cursor on it.
template <typename Random>
inline void KeepInBounds(SnowFlake& flake, Random& random) {
  // The sign is redrawn with even odds every frame. A coin toss can't be
  // predicted, so the sign bit is flipped without a branch.
  const bool flip = CIntFromSingle(random.Next()) > 0;
  flake.XSpeed = std::bit_cast<float>(std::bit_cast<std::uint32_t>(flake.XSpeed) ^
                                      (static_cast<std::uint32_t>(flip) << 31U));

  if (flake.X < kLeftMargin) {
    flake.XSpeed = -flake.XSpeed;
    flake.X = kLeftMargin;
  } else if (flake.X > kRightMargin) {
    flake.XSpeed = -flake.XSpeed;
    flake.X = kRightMargin;
  }

  // Past the bottom margin: back to the top in a random column, which the
  // next frame's margin test may still pull inside.
  if (flake.Y > kBottomMargin) {
    flake.Y = kTopAfterWrap;
    flake.X = Int(random.Next() * kWrapWidth) + 1.0F;
  }
}

void MoveOneFlake(SnowFlake& flake, RandomSequence::Cursor& random) {
  flake.X = flake.X + flake.XSpeed;
  flake.Y = flake.Y + flake.YSpeed;
  KeepInBounds(flake, random);
}

// Four flakes at once, lane by lane the same arithmetic as MoveOneFlake.
// A flake that wraps draws one value more, which would shift the draws of
// the flakes after it: then nothing is written and the caller moves the four
// one by one.
bool MoveFourFlakes(SnowFlake* flakes, RandomSequence::Cursor& random) {
  // Four records of X, Y, XSpeed, YSpeed, turned into four lanes of each.
  Float4 row[4];
  std::memcpy(row, flakes, sizeof row);
  const Float4 ab01 = __builtin_shufflevector(row[0], row[1], 0, 1, 4, 5);  // X0 Y0 X1 Y1
  const Float4 ab23 = __builtin_shufflevector(row[0], row[1], 2, 3, 6, 7);  // S0 T0 S1 T1
  const Float4 cd01 = __builtin_shufflevector(row[2], row[3], 0, 1, 4, 5);
  const Float4 cd23 = __builtin_shufflevector(row[2], row[3], 2, 3, 6, 7);
  Float4 x = __builtin_shufflevector(ab01, cd01, 0, 2, 4, 6);
  Float4 y = __builtin_shufflevector(ab01, cd01, 1, 3, 5, 7);
  Float4 xSpeed = __builtin_shufflevector(ab23, cd23, 0, 2, 4, 6);
  const Float4 ySpeed = __builtin_shufflevector(ab23, cd23, 1, 3, 5, 7);

  x = x + xSpeed;
  y = y + ySpeed;
  const Int4 wraps = y > kBottomMargin;
  if ((wraps[0] | wraps[1] | wraps[2] | wraps[3]) != 0) {
    return false;
  }

  // The jitter: CIntFromSingle(r) > 0 for r in [0, 1) is r > 0.5.
  const Float4 r = random.NextFour();
  const auto flips = std::bit_cast<Word4>(r > 0.5F) & kSignBit;
  const auto outside = std::bit_cast<Word4>((x < kLeftMargin) | (x > kRightMargin)) & kSignBit;
  xSpeed = std::bit_cast<Float4>(std::bit_cast<Word4>(xSpeed) ^ flips ^ outside);
  x = x < kLeftMargin ? Float4{} + kLeftMargin : x;
  x = x > kRightMargin ? Float4{} + kRightMargin : x;

  const Float4 xy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5);
  const Float4 xy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
  const Float4 st01 = __builtin_shufflevector(xSpeed, ySpeed, 0, 4, 1, 5);
  const Float4 st23 = __builtin_shufflevector(xSpeed, ySpeed, 2, 6, 3, 7);
  row[0] = __builtin_shufflevector(xy01, st01, 0, 1, 4, 5);
  row[1] = __builtin_shufflevector(xy01, st01, 2, 3, 6, 7);
  row[2] = __builtin_shufflevector(xy23, st23, 0, 1, 4, 5);
  row[3] = __builtin_shufflevector(xy23, st23, 2, 3, 6, 7);
  std::memcpy(flakes, row, sizeof row);
  return true;
}

}  // namespace

void frmMain::MoveFlake() {
  const std::int32_t lastFlake = lNumberOfFlakes;
  if (lastFlake < 1) {
    return;
  }
  // Every flake lies inside the field and the sequence is the runtime's own:
  // no step can fail, so the pass runs without per-step guards, four flakes
  // at a time, drawing the very same values in the same order.
  if (Flakes.IsSized() && Flakes.LBound() <= 1 && Flakes.UBound() >= lastFlake && !random_.IsReplaced()) {
    RandomSequence::Cursor random(random_);
    SnowFlake* flake = &Flakes(1);
    SnowFlake* const end = flake + lastFlake;
    for (; end - flake >= 4; flake += 4) {
      if (!MoveFourFlakes(flake, random)) {
        for (int k = 0; k < 4; ++k) {
          MoveOneFlake(flake[k], random);
        }
      }
    }
    for (; flake != end; ++flake) {
      MoveOneFlake(*flake, random);
    }
    return;
  }

  // A failing step is reported and the pass resumes with the next step.
  const auto step = [this](auto&& statement) {
    try {
      statement();
    } catch (const Error&) {
      runtime_.MsgBox("Error in MoveFlake Module.");
    }
  };
  for (std::int32_t i = 1; i <= lastFlake; ++i) {
    step([&] { Flakes(i).X = Flakes(i).X + Flakes(i).XSpeed; });
    step([&] { Flakes(i).Y = Flakes(i).Y + Flakes(i).YSpeed; });
    step([&] { Validate_Position(i); });
  }
}

void frmMain::Validate_Position(const std::int32_t& Flake) { KeepInBounds(Flakes(Flake), random_); }

}  // namespace vintrel
