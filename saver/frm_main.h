#pragma once
// The saver window. Its Load event is the whole saver run: read the flake
// count, set up display and input, run the frame loop until a key or the
// pointer ends it, tear down and end the process. The methods live in the
// folders of the subsystems that own them: saver/ (run, tear-down, exit
// detection), snow/ (scatter, motion), render/ (set-up, quads, frames).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bounded_array.h"
#include "platform/directx.h"
#include "platform/forms.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "render/tl_vertex.h"
#include "snow/snow_flake.h"

namespace vintrel {

class frmMain final : public Form {
 public:
  explicit frmMain(Runtime& runtime);

  [[nodiscard]] const FormDescription& Description() const override;
  void Form_Load() override;
  void Form_Unload(std::int16_t& Cancel) override;

  // Exit detection: each reads one input device and may clear bRunning.
  void CheckKeyboard();
  void CheckMouse();
  // Motion: jitter, side margins and bottom wrap of one flake.
  void Validate_Position(const std::int32_t& Flake);
  void DrawFlakes();
  void MoveFlake();
  // Tear-down: never returns, it ends the process.
  [[noreturn]] void CleanUp();
  Boolean InitialiseEnvironment();
  void Animate();

  Boolean bRunning = False;
  std::int16_t lNumberOfFlakes = 0;
  std::int32_t lLastMouseX = 0;
  std::int32_t lLastMouseY = 0;

 private:
  friend struct frmMainInspector;  // tests look at the run state

  void ScatterFlakes();
  Boolean CreateBackdropVertices();
  static TLVertex MakeTLVertex(const float& sx, const float& sy, const float& sz, const float& rhw,
                               const std::uint32_t& color, const std::uint32_t& specular, const float& tu,
                               const float& tv);
  void CreateFlakeVertices(const SnowFlake& Flake, const float& y);

  // The stored flake count's text; the default's where the store can't be
  // read.
  std::string StoredFlakeCount();
  // The frame loop's input checks: a device that can no longer be read ends
  // the run through the normal tear-down instead of escaping the loop.
  void CheckInputOrEndRun(void (frmMain::*check)());

  Runtime& runtime_;
  RandomSequence& random_;

  std::shared_ptr<DirectX8> oDirectX;
  std::shared_ptr<Direct3D8> oDirect3D;
  std::shared_ptr<Direct3DDevice8> oDevice;
  std::shared_ptr<D3DX8> oD3DX;
  std::shared_ptr<Direct3DTexture8> oBackdropTexture;
  std::shared_ptr<Direct3DTexture8> oFlakeTexture;
  std::shared_ptr<DirectInput8> oDirectInput;
  std::shared_ptr<DirectInputDevice8> oKeyboard;
  DIKEYBOARDSTATE KeyboardState;
  std::shared_ptr<DirectInputDevice8> oMouse;
  DIMOUSESTATE MouseState;
  BoundedArray<SnowFlake> Flakes;
  std::array<TLVertex, 4> BackdropVertices{};
  std::array<TLVertex, 4> FlakeVertices{};
};

}  // namespace vintrel
