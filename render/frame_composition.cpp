// One frame: move the flakes, clear to black, draw the backdrop and every
// flake, end the scene, hide the cursor and present.

#include "platform/conversions.h"
#include "platform/error.h"
#include "saver/frm_main.h"

namespace vintrel {

void frmMain::Animate() {
  // Every step runs, whatever failed before it: a lost device is passed over
  // silently (nothing here resets it), anything else is reported.
  const auto step = [this](auto&& statement) {
    try {
      statement();
    } catch (const Error& error) {
      if (error.Number() != D3DERR_DEVICELOST) {
        runtime_.MsgBox(CStr(error.Number()) + error.Description() + " Error in Animate Module.");
      }
    }
  };
  step([this] { MoveFlake(); });
  step([this] { oDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0U, 1.0F, 0); });
  step([this] { oDevice->BeginScene(); });
  step([this] { oDevice->SetTexture(0, oBackdropTexture); });
  step([this] {
    oDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, BackdropVertices.data(), sizeof(TLVertex));
  });
  step([this] { DrawFlakes(); });
  step([this] { oDevice->EndScene(); });
  step([this] { oDevice->ShowCursor(0); });
  step([this] { oDevice->Present(nullptr, nullptr, 0, nullptr); });
}

void frmMain::DrawFlakes() {
  try {
    // One reference for the whole pass; the texture is still set for every flake.
    const std::shared_ptr<Direct3DBaseTexture8> flakeTexture = oFlakeTexture;
    const std::int32_t lastFlake = lNumberOfFlakes;
    for (std::int32_t i = 1; i <= lastFlake; ++i) {
      const SnowFlake& flake = Flakes(i);
      CreateFlakeVertices(flake, flake.Y);
      oDevice->SetTexture(0, flakeTexture);
      oDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, FlakeVertices.data(), sizeof(TLVertex));
    }
  } catch (const Error& error) {
    // Flakes spans 1..lNumberOfFlakes unless someone changes that public
    // count during the run: then the pass ends quietly.
    if (error.Number() == kErrSubscriptOutOfRange) {
      return;
    }
    runtime_.MsgBox(error.Description() + "in DrawFlakes");
  }
}

}  // namespace vintrel
