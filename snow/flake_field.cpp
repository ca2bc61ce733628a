// The flake field's start: every flake at a random whole-pixel position in
// the top 400 rows, moving right and down.

#include "platform/conversions.h"
#include "saver/frm_main.h"

namespace vintrel {

void frmMain::ScatterFlakes() {
  const std::int32_t lastFlake = lNumberOfFlakes;
  for (std::int32_t i = 1; i <= lastFlake; ++i) {
    SnowFlake& flake = Flakes(i);
    flake.X = Int(random_.Next() * 640.0F) + 1.0F;
    flake.Y = Int(random_.Next() * 400.0F) + 1.0F;
    flake.XSpeed = 0.1F;
    flake.YSpeed = 0.3F;
  }
}

}  // namespace vintrel
