#pragma once
// A saver or dialog process on the test backend, run as far as it goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_runtime.h"
#include "platform/run_outcome.h"
#include "saver/frm_main.h"
#include "startup/module1.h"
#include "startup/program.h"

namespace vintrel {

// Reaches the run state that only the saver window itself touches.
struct frmMainInspector {
  static BoundedArray<SnowFlake>& Flakes(frmMain& form) { return form.Flakes; }
  static std::array<TLVertex, 4>& BackdropVertices(frmMain& form) { return form.BackdropVertices; }
  static std::array<TLVertex, 4>& FlakeVertices(frmMain& form) { return form.FlakeVertices; }
  static void ScatterFlakes(frmMain& form) { form.ScatterFlakes(); }
  static Boolean CreateBackdropVertices(frmMain& form) { return form.CreateBackdropVertices(); }
  static void CreateFlakeVertices(frmMain& form, const SnowFlake& flake, const float& y) {
    form.CreateFlakeVertices(flake, y);
  }
  static TLVertex MakeTLVertex(float sx, float sy, float sz, float rhw, std::uint32_t color, std::uint32_t specular,
                               float tu, float tv) {
    return frmMain::MakeTLVertex(sx, sy, sz, rhw, color, specular, tu, tv);
  }
  static bool HasFlakeTexture(const frmMain& form) { return form.oFlakeTexture != nullptr; }
  static bool HasBackdropTexture(const frmMain& form) { return form.oBackdropTexture != nullptr; }
  static bool HasDevice(const frmMain& form) { return form.oDevice != nullptr; }
};

class SaverTest : public ::testing::Test {
 protected:
  fake::FakeRuntime runtime;
  Module1 program{runtime};
  frmMain& saver = program.MainForm();
  int exitCode = -1;

  void StoreFlakeCount(const std::string& text) {
    runtime.settings[{"vintrel", "Settings", "Number of Snowflakes"}] = text;
  }
  // The whole process: start-up with the given command line to its end.
  void RunProcess(const std::string& commandLine = "/s") {
    runtime.commandLine = commandLine;
    exitCode = runtime.ExitStatus(RunVintrel(runtime, program));
  }
  // The calls made to the given objects, in order.
  [[nodiscard]] std::vector<std::string> Calls(std::initializer_list<std::string_view> prefixes) const {
    return const_cast<fake::FakeRuntime&>(runtime).Log().Only(prefixes);
  }
  [[nodiscard]] std::vector<std::string> Prompts() const {
    std::vector<std::string> prompts;
    for (const auto& box : runtime.messageBoxes) {
      prompts.push_back(box.prompt);
    }
    return prompts;
  }
};

}  // namespace vintrel
