// The switch table: the first two characters of the command line, exactly.

#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace vintrel {
namespace {

enum class Opens { Saver, Dialog, Nothing };

TEST(Startup, TheFirstTwoCharactersChooseTheMode) {
  const std::pair<std::string, Opens> cases[] = {
      {"", Opens::Saver},          {"/s", Opens::Saver},         {"/S", Opens::Saver},
      {"/", Opens::Saver},         {"s", Opens::Saver},          {"/C", Opens::Saver},
      {"/A", Opens::Saver},        {"/P 1234", Opens::Saver},    {" /c", Opens::Saver},
      {"/c", Opens::Dialog},       {"/c:1234", Opens::Dialog},   {"/c 5", Opens::Dialog},
      {"/cx", Opens::Dialog},      {"/a", Opens::Nothing},       {"/p", Opens::Nothing},
      {"/p 1234", Opens::Nothing}, {"/abc", Opens::Nothing},
  };
  for (const auto& [command, opens] : cases) {
    fake::FakeRuntime runtime;
    runtime.commandLine = command;
    runtime.World().keyboardReadings = {fake::KeysDown({1})};
    Module1 program(runtime);
    runtime.userActions = {[&] { program.ConfigureForm().Click("cmdCancel"); }};
    EXPECT_EQ(runtime.ExitStatus(RunVintrel(runtime, program)), kExitNormal) << command;

    EXPECT_EQ(runtime.Log().Count("Runtime.Load(frmMain)"), opens == Opens::Saver ? 1 : 0) << '"' << command << '"';
    EXPECT_EQ(runtime.ended, opens == Opens::Saver) << '"' << command << '"';
    EXPECT_EQ(runtime.Log().Count("Runtime.Show(frmConfigure)"), opens == Opens::Dialog ? 1 : 0) << command;
    if (opens == Opens::Nothing) {
      // "/p" unloads a window that was never loaded: no event runs.
      EXPECT_EQ(runtime.Log().Count("Runtime.GetSetting"), 0) << command;
      EXPECT_EQ(runtime.Log().Count("Runtime.Unload(frmMain)"), command.starts_with("/p") ? 1 : 0) << command;
      EXPECT_FALSE(runtime.IsLoaded(program.MainForm()));
    }
  }
}

// Without a display no window opens: start-up passes over the failure, and
// the status says that nothing ran.
TEST(Startup, WithoutAWindowNothingRunsAndTheStatusSaysSo) {
  for (const char* command : {"/s", "/c"}) {
    fake::FakeRuntime runtime;
    runtime.commandLine = command;
    runtime.refuseWindows = true;
    Module1 program(runtime);
    EXPECT_EQ(runtime.ExitStatus(RunVintrel(runtime, program)), kExitNoWindow) << command;
    EXPECT_EQ(runtime.World().framesPresented, 0) << command;
    EXPECT_TRUE(runtime.messageBoxes.empty()) << command;
  }
}

}  // namespace
}  // namespace vintrel
