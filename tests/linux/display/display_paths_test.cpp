// The choice of display path from a table of rows: by hand, automatically in
// the table's order, for a hosted run, for a box where no path opened, and
// for the dialog toolkit. Rows here are stand-ins that record what was asked
// of them; the shipped table's names are checked against VINTREL_DISPLAY's.

#include "platform/linux/display/display_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/linux/display/x11_row.h"

namespace vintrel::linux_backend {
namespace {

// Does nothing as a display path; it only carries the name of the row that opened it, so a test
// can tell which row was chosen.
class NoPath final : public DisplayPath {
 public:
  explicit NoPath(std::string named) : name(std::move(named)) {}
  std::unique_ptr<SaverWindow> OpenSaverWindow(NativeFormEvents) override { return nullptr; }
  void Pump(std::span<const SaverWindow* const>, bool, std::chrono::milliseconds) override {}
  [[nodiscard]] InputSourceFactory Input() override { return {}; }
  void ShowMessageBox(std::string_view, std::string_view, std::span<const SaverWindow* const>) override {}
  std::string name;
};

// The tests fill this by position and leave out what keeps its default: {"a", true, false} is an
// automatic row that isn't offered but would open.
struct RowTraits {
  std::string name;
  bool automatic = true;
  bool offered = true;
  bool opens = true;
  bool hosts = false;
  bool boxesAlone = false;
};

// Notes each request before it can fail, so the log also shows the rows that were tried in vain.
class RecordingRow final : public DisplayPathRow {
 public:
  RecordingRow(RowTraits described, std::vector<std::string>& log) : row_(std::move(described)), log_(log) {}
  [[nodiscard]] std::string_view Name() const override { return row_.name; }
  [[nodiscard]] bool Automatic() const override { return row_.automatic; }
  [[nodiscard]] bool Offered() const override { return row_.offered; }
  [[nodiscard]] bool Hosts() const override { return row_.hosts; }
  [[nodiscard]] bool ShowsBoxesWithoutThePath() const override { return row_.boxesAlone; }
  std::unique_ptr<DisplayPath> Open(const DisplayPathContext& context) override {
    log_.push_back("open " + row_.name + (context.hostWindow ? " hosted" : ""));
    if (!row_.opens) throw RuntimeError(kErrDeviceUnavailable, row_.name + " can't serve");
    return std::make_unique<NoPath>(row_.name);
  }
  void ReadyDialogs(bool steer) override {
    log_.push_back("dialogs " + row_.name + (steer ? " steered" : ""));
    if (!row_.opens) throw RuntimeError(kErrDeviceUnavailable, row_.name + " can't serve");
  }

 private:
  RowTraits row_;
  // The fixture's log, shared by its rows, so that the order of requests across rows can be seen.
  std::vector<std::string>& log_;
};

class DisplayPathsTest : public testing::Test {
 protected:
  // The order of the rows is the table's order, and an empty word asks for the automatic choice.
  // The log isn't cleared here, so several choices in one test add to it.
  DisplayPaths Choice(const std::vector<RowTraits>& rows, std::string_view asked) {
    DisplayPathTable table;
    for (const RowTraits& row : rows) table.push_back(std::make_unique<RecordingRow>(row, log));
    return DisplayPaths(std::move(table), asked);
  }
  static std::string NameOf(const std::unique_ptr<DisplayPath>& path) {
    // The cast holds only for paths opened by a RecordingRow, which are NoPath objects, and the
    // path must not be null.
    return static_cast<const NoPath&>(*path).name;
  }
  // Catches only Error and what derives from it; another exception leaves the helper and fails the
  // test.
  static std::string FailureOf(const std::function<void()>& attempt) {
    try {
      attempt();
    } catch (const Error& failure) {
      return failure.Description();
    }
    return "no failure";
  }

  std::vector<std::string> log;
};

TEST_F(DisplayPathsTest, TheShippedRowsAreTheWordsOfVintrelDisplay) {
  const DisplayPathTable table = StandardDisplayPaths(X11PathSource());
  for (const char* word : {"x11", "wayland", "wayland-toplevel"}) {
    // Three answers are possible: a row, a null pointer for the empty word, and no value for a
    // word that names no row.
    const std::optional<const DisplayPathRow*> row = DisplayPaths::RowNamed(table, word);
    ASSERT_TRUE(row.has_value() && *row != nullptr) << word;
    EXPECT_EQ((*row)->Name(), word);
  }
  EXPECT_EQ(DisplayPaths::RowNamed(table, ""), nullptr);
  // Names must match exactly: a capital letter or a leading blank already makes a word unknown.
  for (const char* unknown : {"X11", "Wayland", "sdl", "wayland-layer", " x11"}) {
    EXPECT_EQ(DisplayPaths::RowNamed(table, unknown), std::nullopt) << unknown;
  }
  // Only X11 hosts and shows boxes of its own; the toplevels are by hand only.
  for (const auto& row : table) {
    EXPECT_EQ(row->Hosts(), row->Name() == "x11") << row->Name();
    EXPECT_EQ(row->ShowsBoxesWithoutThePath(), row->Name() == "x11") << row->Name();
    EXPECT_EQ(row->Automatic(), row->Name() != "wayland-toplevel") << row->Name();
  }
}

TEST_F(DisplayPathsTest, AutomaticallyTheFirstOfferedRowThatOpensIsTaken) {
  struct Case {
    const char* what;
    std::vector<RowTraits> rows;
    const char* taken;
    std::vector<std::string> tried;
  };
  const std::vector<Case> cases = {
      {"the first offered", {{"a"}, {"b"}}, "a", {"open a"}},
      {"one not offered is passed over", {{"a", true, false}, {"b"}}, "b", {"open b"}},
      {"one by hand only is passed over", {{"a", false}, {"b"}}, "b", {"open b"}},
      {"one that fails gives way to the next", {{"a", true, true, false}, {"b"}}, "b", {"open a", "open b"}},
  };
  for (const Case& c : cases) {
    log.clear();
    DisplayPaths paths = Choice(c.rows, "");
    EXPECT_EQ(NameOf(paths.Open({})), c.taken) << c.what;
    // The log shows that the search stops at the first success and that rows passed over are never
    // asked to open.
    EXPECT_EQ(log, c.tried) << c.what;
  }
}

TEST_F(DisplayPathsTest, WhenNoRowCanServeEveryTriedRowsReasonIsRaisedInOrder) {
  // Row c isn't offered, so it is never tried and gives no reason in the message.
  DisplayPaths paths = Choice({{"a", true, true, false}, {"b", true, true, false}, {"c", true, false}}, "");
  EXPECT_EQ(FailureOf([&] { paths.Open({}); }), "Device unavailable: a can't serve; b can't serve");
}

TEST_F(DisplayPathsTest, ARowAskedForByHandIsTheOnlyOneTried) {
  // Row b is neither automatic nor offered, yet naming it is enough to have it tried. When it
  // fails, a isn't used in its place, though a would open.
  DisplayPaths paths = Choice({{"a"}, {"b", false, false, false}}, "b");
  EXPECT_EQ(FailureOf([&] { paths.Open({}); }), "Device unavailable: b can't serve");
  EXPECT_EQ(log, std::vector<std::string>{"open b"});
}

TEST_F(DisplayPathsTest, WordsThatNameNoRowChooseAsIfUnset) {
  // Row a isn't offered, so landing on b shows that the ordinary automatic search ran.
  DisplayPaths paths = Choice({{"a", true, false}, {"b"}}, "nonsense");
  EXPECT_EQ(NameOf(paths.Open({})), "b");
}

TEST_F(DisplayPathsTest, AHostedRunTakesTheRowThatHostsWhateverIsAsked) {
  // The window of the host decides alone: b is taken although a is asked for and b isn't offered.
  DisplayPaths paths = Choice({{"a"}, {"b", true, false, true, true}}, "a");
  DisplayPathContext hosted;
  hosted.hostWindow = HostWindow{HostWindow::Kind::Id, 42, "42"};
  EXPECT_EQ(NameOf(paths.Open(hosted)), "b");
  EXPECT_EQ(log, std::vector<std::string>{"open b hosted"});
}

TEST_F(DisplayPathsTest, BoxesWithoutAPathComeFromTheRowsThatShowThem) {
  // Only the flag for boxes counts here. Row a would open but lacks it; b and c have it and are
  // tried although neither is automatic or offered. b fails, so c serves.
  DisplayPaths paths = Choice({{"a"}, {"b", false, false, false, false, true}, {"c", false, false, true, false, true}},
                              "");
  EXPECT_EQ(NameOf(paths.OpenForBoxes({})), "c");
  EXPECT_EQ(log, (std::vector<std::string>{"open b", "open c"}));
}

TEST_F(DisplayPathsTest, DialogsAreReadiedForTheRowAskedForElseTheFirstOfferedThatServes) {
  // Row a is merely not offered, so b is readied without steering; being passed over this way
  // isn't a failure.
  Choice({{"a", true, false}, {"b"}, {"c"}}, "").ReadyDialogs();
  // A row asked for by name is steered to even at the first try.
  Choice({{"a"}, {"b"}}, "b").ReadyDialogs();
  // One that can't serve: the toolkit is steered past it to the next.
  Choice({{"a", true, true, false}, {"b"}}, "").ReadyDialogs();
  // The last two entries belong to the third choice: a is tried unsteered and fails, then b is
  // steered to. Compared before the next check, which adds entries of its own.
  EXPECT_EQ(log, (std::vector<std::string>{"dialogs b", "dialogs b steered", "dialogs a", "dialogs b steered"}));
  // When every row fails here, only the last one's reason is raised, whereas Open joins the
  // reasons of all it tried.
  EXPECT_EQ(FailureOf([&] { Choice({{"a", true, true, false}, {"b", true, true, false}}, "").ReadyDialogs(); }),
            "Device unavailable: b can't serve");
}

}  // namespace
}  // namespace vintrel::linux_backend
