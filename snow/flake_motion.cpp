// One frame of the snowfall: every flake falls by its speed, wanders left or
// right at random, stays between the side margins and starts again at the
// top once it has fallen past the bottom margin.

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

}  // namespace

void frmMain::MoveFlake() {
  // A failing step is reported and the pass resumes with the next step.
  const auto step = [this](auto&& statement) {
    try {
      statement();
    } catch (const Error&) {
      runtime_.MsgBox("Error in MoveFlake Module.");
    }
  };
  const std::int32_t lastFlake = lNumberOfFlakes;
  for (std::int32_t i = 1; i <= lastFlake; ++i) {
    step([&] { Flakes(i).X = Flakes(i).X + Flakes(i).XSpeed; });
    step([&] { Flakes(i).Y = Flakes(i).Y + Flakes(i).YSpeed; });
    step([&] { Validate_Position(i); });
  }
}

void frmMain::Validate_Position(const std::int32_t& Flake) {
  SnowFlake& flake = Flakes(Flake);

  // Jitter: the sign is redrawn with even odds every frame.
  if (CIntFromSingle(random_.Next()) > 0) {
    flake.XSpeed = -flake.XSpeed;
  }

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
    flake.X = Int(random_.Next() * kWrapWidth) + 1.0F;
  }
}

}  // namespace vintrel
