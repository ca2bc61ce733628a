// The setup dialog on the test backend: what it shows and what it stores.

#include <gtest/gtest.h>

#include "saver_fixture.h"

namespace vintrel {
namespace {

// Each test queues the user's actions first, then runs the program with "/c", and looks at the
// settings map, the log or the prompts afterwards. A test that needs a further process builds its
// own FakeRuntime and Module1, so nothing carries over except the settings it copies on purpose.
class SetupDialogTest : public SaverTest {
 protected:
  // The form of the fixture's own program. A test with a second Module1 must ask that module for
  // its form instead.
  frmConfigure& dialog = program.ConfigureForm();

  void Type(const std::string& text) { runtime.SetControlText(dialog, "txtSnowFlakes", text); }
  std::string Shown() { return runtime.ControlText(dialog, "txtSnowFlakes"); }
  // Gives nullopt when the key is absent, so a setting that was never stored differs from one
  // stored as empty text.
  [[nodiscard]] std::optional<std::string> Stored() const {
    const auto found = runtime.settings.find(std::make_tuple("vintrel", "Settings", "Number of Snowflakes"));
    return found == runtime.settings.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

TEST_F(SetupDialogTest, ShowsTheStoredTextOrAHundred) {
  std::string shown;
  // The text is read inside the first action, while the dialog is open; the second action then
  // dismisses it.
  runtime.userActions = {[&] { shown = Shown(); }, [&] { dialog.Click("cmdCancel"); }};
  RunProcess("/c");
  EXPECT_EQ(shown, "100");  // never the "200" the text box starts with

  fake::FakeRuntime second;
  // The spaces and the word would be lost if the dialog turned the stored text into a number and
  // back.
  second.settings[{"vintrel", "Settings", "Number of Snowflakes"}] = "  12 flakes ";
  Module1 again(second);
  second.userActions = {[&] { shown = second.ControlText(again.ConfigureForm(), "txtSnowFlakes"); },
                        [&] { again.ConfigureForm().Click("cmdCancel"); }};
  second.commandLine = "/c";
  RunVintrel(second, again);
  EXPECT_EQ(shown, "  12 flakes ");
}

TEST_F(SetupDialogTest, OkStoresTheTextExactlyAsTyped) {
  // The inputs include a number above the label's maximum of 200, padded text, a negative number
  // and a non-ASCII character: OK neither checks, trims nor converts.
  for (const std::string typed : {"", "500", " 7 days ", "-3", "Schnee ❄"}) {
    // A fresh runtime for each text, so a value stored in an earlier round can't satisfy the
    // check.
    fake::FakeRuntime process;
    Module1 module(process);
    frmConfigure& form = module.ConfigureForm();
    process.userActions = {[&] { process.SetControlText(form, "txtSnowFlakes", typed); },
                           [&] { form.Click("cmdOK"); }};
    process.commandLine = "/c";
    EXPECT_EQ(process.ExitStatus(RunVintrel(process, module)), kExitNormal);
    // at() throws if the key is absent, so a run that stored nothing fails here; [] would insert
    // an entry.
    EXPECT_EQ(process.settings.at({"vintrel", "Settings", "Number of Snowflakes"}), typed);
    EXPECT_FALSE(process.IsLoaded(form));
    // Nothing of the saver runs in this mode.
    EXPECT_EQ(process.Log().Count("Runtime.NewDirectX8"), 0);
    EXPECT_FALSE(process.IsLoaded(module.MainForm()));
  }
}

TEST_F(SetupDialogTest, CancelAndTheCloseBoxStoreNothing) {
  // An earlier value makes an unwanted save visible: 42 would become 999.
  StoreFlakeCount("42");
  runtime.userActions = {[&] { Type("999"); }, [&] { dialog.Click("cmdCancel"); }};
  RunProcess("/c");
  EXPECT_EQ(Stored(), "42");

  // The close box is tried with no setting stored beforehand, so a save of any kind would leave an
  // entry in the map.
  fake::FakeRuntime closed;
  Module1 module(closed);
  closed.userActions = {[&] { closed.SetControlText(module.ConfigureForm(), "txtSnowFlakes", "999"); },
                        [&] { closed.CloseWindow(module.ConfigureForm()); }};
  closed.commandLine = "/c";
  EXPECT_EQ(closed.ExitStatus(RunVintrel(closed, module)), kExitNormal);
  EXPECT_TRUE(closed.settings.empty());
  EXPECT_EQ(closed.Log().Count("Runtime.SaveSetting"), 0);
}

TEST_F(SetupDialogTest, ThePickedUpSettingIsTheNextRunsFlakeCount) {
  runtime.userActions = {[&] { Type("1000"); }, [&] { dialog.Click("cmdOK"); }};
  RunProcess("/c");
  fake::FakeRuntime saverProcess;
  // The settings are all that passes from the dialog's process to the saver's.
  saverProcess.settings = runtime.settings;
  // A key is down in the reading, which ends the saver's run.
  saverProcess.World().keyboardReadings = {fake::KeysDown({1})};
  Module1 module(saverProcess);
  RunVintrel(saverProcess, module);
  // 1000 arrives whole: the 200 named in the dialog's label is not enforced as a limit.
  EXPECT_EQ(module.MainForm().lNumberOfFlakes, 1000);
}

TEST_F(SetupDialogTest, AStoreThatCannotSaveEndsWithTheLayersMessage) {
  // The failure is set up before the run and strikes when OK saves. The prompt then joins the
  // number and the text: 75 gives "Run-time error '75': " followed by the description.
  runtime.Log().Fail("Runtime.SaveSetting", 75, "Path/File access error: /nowhere/settings.ini");
  runtime.userActions = {[&] { dialog.Click("cmdOK"); }};
  RunProcess("/c");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Run-time error '75': Path/File access error: /nowhere/settings.ini"});
  EXPECT_EQ(exitCode, kExitUnhandledError);
}

TEST_F(SetupDialogTest, AStoreThatCannotBeReadEndsWithTheLayersMessageAndNoDialog) {
  // Reading fails before the dialog is shown, so no user action is queued here.
  runtime.Log().Fail("Runtime.GetSetting", 75, "Path/File access error: /nowhere/settings.ini");
  RunProcess("/c");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Run-time error '75': Path/File access error: /nowhere/settings.ini"});
  EXPECT_EQ(exitCode, kExitUnhandledError);
  EXPECT_FALSE(runtime.IsShown(dialog)) << "the dialog was shown";
}

TEST_F(SetupDialogTest, DescribesItsWindowAndControls) {
  // The description holds the form as designed, before any setting is read, so the text box has
  // "200" here and not the "100" a run shows.
  const FormDescription& d = dialog.Description();
  EXPECT_EQ(d.Caption, "Vintrel Setup");
  EXPECT_EQ(d.Border, BorderStyle::FixedDialog);
  EXPECT_TRUE(d.ControlBox);
  EXPECT_FALSE(d.MinButton || d.MaxButton || d.ShowInTaskbar);
  EXPECT_EQ(d.ClientWidth, 5205);
  EXPECT_EQ(d.ClientHeight, 1110);
  EXPECT_EQ(d.Position, StartUpPosition::CenterScreen);
  struct Expected {
    const char* name;
    ControlKind kind;
    std::int32_t left, top, width, height;
    const char* text;
    bool isDefault, isCancel;
  };
  // The order matters: a control's place in this table is also its expected place in Controls and
  // its expected TabIndex, so cmdOK must have 2.
  const Expected controls[] = {
      {"Label1", ControlKind::Label, 180, 270, 2850, 285, "Number of Snowflakes (Max = 200):", false, false},
      {"txtSnowFlakes", ControlKind::TextBox, 3150, 225, 735, 285, "200", false, false},
      {"cmdOK", ControlKind::CommandButton, 4140, 180, 915, 330, "OK", true, false},
      {"cmdCancel", ControlKind::CommandButton, 4140, 630, 915, 330, "Cancel", false, true},
  };
  // ASSERT stops the test on a different count, since the loop would otherwise index past the end
  // of the table.
  ASSERT_EQ(d.Controls.size(), std::size(controls));
  for (std::size_t i = 0; i < d.Controls.size(); ++i) {
    const auto& c = d.Controls[i];
    EXPECT_EQ(c.Name, controls[i].name);
    EXPECT_EQ(c.Kind, controls[i].kind) << c.Name;
    EXPECT_EQ(std::tie(c.Left, c.Top, c.Width, c.Height),
              std::tie(controls[i].left, controls[i].top, controls[i].width, controls[i].height))
        << c.Name;
    EXPECT_EQ(c.Text, controls[i].text);
    EXPECT_EQ(c.Default, controls[i].isDefault) << c.Name;
    EXPECT_EQ(c.Cancel, controls[i].isCancel) << c.Name;
    EXPECT_EQ(c.TabIndex, static_cast<std::int32_t>(i));
  }
}

}  // namespace
}  // namespace vintrel
