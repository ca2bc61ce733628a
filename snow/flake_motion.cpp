// One frame of the snowfall: every flake falls by its speed, wanders left or
// right at random, stays between the side margins and starts again at the
// top once it has fallen past the bottom margin.

#include <bit>
#include <cstdint>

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

}  // namespace

void frmMain::MoveFlake() {
  const std::int32_t lastFlake = lNumberOfFlakes;
  if (lastFlake < 1) {
    return;
  }
  // Every flake lies inside the field and the sequence is the runtime's own:
  // no step can fail, so the pass runs without per-step guards, drawing the
  // very same values in the same order.
  if (Flakes.IsSized() && Flakes.LBound() <= 1 && Flakes.UBound() >= lastFlake && !random_.IsReplaced()) {
    RandomSequence::Cursor random(random_);
    SnowFlake* flake = &Flakes(1);
    for (SnowFlake* const end = flake + lastFlake; flake != end; ++flake) {
      flake->X = flake->X + flake->XSpeed;
      flake->Y = flake->Y + flake->YSpeed;
      KeepInBounds(*flake, random);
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
