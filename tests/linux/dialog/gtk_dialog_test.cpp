// The GTK dialog on a real X server (each test under its own Xvfb), driven
// with xdotool as a user would drive it.

#include "platform/linux/dialog/gtk_dialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/x_window_probe.h"

namespace vintrel::linux_backend {
namespace {

using namespace std::chrono_literals;
using test_support::WindowBox;
using test_support::XWindowProbe;

// Declared out of tab order and placed out of it too, so that neither the
// list nor the layout can pass for the tab order.
FormDescription SampleDescription() {
  FormDescription d;
  d.Name = "frmSample";
  d.Caption = "Sample Dialog";
  d.ClientWidth = 6000;
  d.ClientHeight = 2400;
  d.Position = StartUpPosition::CenterScreen;
  d.ShowInTaskbar = false;
  // Positions and sizes are in twips. The two flags after the text make a button the one for Enter
  // (cmdApply) and the one for Escape (cmdDiscard); the last number is the tab index.
  d.Controls = {
      {"lblName", ControlKind::Label, 120, 120, 1800, 285, "Name:", false, false, 0},
      {"txtSecond", ControlKind::TextBox, 2040, 120, 1500, 285, "second", false, false, 2},
      {"txtFirst", ControlKind::TextBox, 2040, 600, 1500, 285, "first", false, false, 1},
      {"cmdApply", ControlKind::CommandButton, 4200, 120, 1500, 330, "Apply", true, false, 3},
      {"cmdDiscard", ControlKind::CommandButton, 4200, 600, 1500, 330, "Discard", false, true, 4},
      {"cmdOther", ControlKind::CommandButton, 4200, 1200, 1500, 330, "Other", false, false, 5},
  };
  return d;
}

// Blocks this thread until the command ends, so GTK handles nothing meanwhile. The input a command
// causes waits in the queue for the next run of the loop.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Keeps GTK's loop waking up while a test waits on something outside it.
class LoopTicker {
 public:
  LoopTicker() : id_(g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)) {}
  // A copy would remove the same source a second time.
  LoopTicker(const LoopTicker&) = delete;
  LoopTicker& operator=(const LoopTicker&) = delete;
  ~LoopTicker() { g_source_remove(id_); }

 private:
  guint id_;
};

// The condition is asked again and again, so it must bear repeated calls. One that stays false
// turns this into a run of fixed length, which Keys uses. What a callback throws leaves through
// here, and the ticker is still removed.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  const LoopTicker ticker;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  RunGtkLoop([&] { return !done() && std::chrono::steady_clock::now() < deadline; });
  // Success and timeout end the loop alike; asking once more tells them apart.
  return done();
}

// A test opens the dialog, causes input from outside through the X server, runs GTK's loop until
// the effect shows, and then reads log_, the dialog or the server's view of the window. The events
// look at the hooks when they fire, so a hook counts even if it was set after Open.
class GtkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.Connected()) << "no X display"; }

  void Open(const FormDescription& description = SampleDescription(), const std::filesystem::path& icon = {}) {
    NativeFormEvents events;
    events.Click = [this](std::string_view control) {
      // Logged before the hook runs, because a hook may throw or destroy the dialog.
      log_.push_back("click:" + std::string(control));
      if (onClick_) {
        onClick_(control);
      }
    };
    events.CloseRequest = [this] {
      log_.emplace_back("close");
      if (onClose_) {
        onClose_();
      }
    };
    // The assignment would build a new dialog before destroying an old one, so tests that open
    // again reset dialog_ first.
    dialog_ = CreateGtkDialog(description, events, icon);
    dialog_->Show();
    // The window appears only once GTK's loop and the X server have done their part, and it can't
    // take the focus before that.
    ASSERT_TRUE(RunLoopUntil([this] { return x_.IsMapped(Window()); })) << "the dialog never appeared";
    // No window manager hands out the focus here, and xdotool's keys go to whichever window has
    // it.
    ASSERT_EQ(Shell("xdotool windowfocus --sync " + std::to_string(Window())), 0);
  }

  // Needs an open dialog. A test whose callback destroys it must take the id beforehand.
  [[nodiscard]] std::uintptr_t Window() const { return static_cast<std::uintptr_t>(dialog_->Handle()); }

  // Sends keys the way a keyboard does and waits until GTK has handled them.
  void Keys(const std::string& xdotoolArguments) {
    ASSERT_EQ(Shell("xdotool " + xdotoolArguments), 0);
    RunLoopUntil([] { return false; }, 1s);  // nothing to wait for but GTK's queue
  }

  // Returns at the first entry in log_. An old entry would end the wait at once, so a test that
  // waits several times clears the log in between.
  bool WaitForEvent() {
    return RunLoopUntil([this] { return !log_.empty(); });
  }

  // The widgets themselves, for where GTK put them.
  static GtkWidget* ControlShowing(const std::string& text) {
    // The caller owns the list but not the windows in it, so only the list is freed below.
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* t = toplevels; t != nullptr && found == nullptr; t = t->next) {
      // The controls are direct children of the window's one child; nothing deeper is searched.
      GtkWidget* area = gtk_bin_get_child(GTK_BIN(t->data));
      if (area == nullptr || !GTK_IS_CONTAINER(area)) {
        continue;
      }
      GList* children = gtk_container_get_children(GTK_CONTAINER(area));
      for (GList* c = children; c != nullptr; c = c->next) {
        auto* widget = static_cast<GtkWidget*>(c->data);
        // Widgets of other kinds count as showing an empty text, so a search for "" could find one
        // of them.
        const char* shown = GTK_IS_ENTRY(widget)    ? gtk_entry_get_text(GTK_ENTRY(widget))
                            : GTK_IS_BUTTON(widget) ? gtk_button_get_label(GTK_BUTTON(widget))
                            : GTK_IS_LABEL(widget)  ? gtk_label_get_text(GTK_LABEL(widget))
                                                    : "";
        if (text == shown) {
          found = widget;
        }
      }
      g_list_free(children);
    }
    g_list_free(toplevels);
    return found;
  }

  XWindowProbe x_;
  std::unique_ptr<NativeForm> dialog_;
  // The events in the order they came: "click:" with the control's name, or "close".
  std::vector<std::string> log_;
  std::function<void(std::string_view)> onClick_;
  std::function<void()> onClose_;
};

TEST_F(GtkDialogTest, OpensCentredAtItsDescribedSizeAsAFixedDialogWithoutTaskBarButton) {
  Open();
  EXPECT_NE(dialog_->Handle(), 0);
  EXPECT_EQ(x_.Name(Window()), "Sample Dialog");

  const WindowBox box = x_.Box(Window());
  const WindowBox screen = x_.Screen();
  EXPECT_EQ(box.width, 400);  // 6000 twips
  EXPECT_EQ(box.height, 160);  // 2400 twips
  // One pixel either way allows for rounding when the space left over is odd.
  EXPECT_NEAR(box.x, (screen.width - box.width) / 2, 1);
  EXPECT_NEAR(box.y, (screen.height - box.height) / 2, 1);

  // A fixed size shows as equal minimum and maximum; a window without limits gives no value.
  const auto limits = x_.SizeLimits(Window());
  ASSERT_TRUE(limits.has_value()) << "a resizable window";
  EXPECT_EQ(limits->first.width, 400);
  EXPECT_EQ(limits->second.width, 400);
  EXPECT_EQ(limits->first.height, 160);
  EXPECT_EQ(limits->second.height, 160);

  // The whole list is compared, so a second, fallback type would fail too.
  EXPECT_EQ(x_.Longs(Window(), "_NET_WM_WINDOW_TYPE"),
            std::vector<unsigned long>{x_.Intern("_NET_WM_WINDOW_TYPE_DIALOG")});
  const auto states = x_.Longs(Window(), "_NET_WM_STATE");
  // Other states may stand beside this one, so it is searched for.
  EXPECT_NE(std::find(states.begin(), states.end(), x_.Intern("_NET_WM_STATE_SKIP_TASKBAR")), states.end());

  // Motif hints: flags, functions, decorations, ... Functions: close and
  // move only, no minimise, maximise or resize.
  const auto motif = x_.Longs(Window(), "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 2U);
  constexpr unsigned long kFunctionsGiven = 1;
  constexpr unsigned long kMove = 4;
  constexpr unsigned long kClose = 32;
  // The functions field counts only when this bit is set; without it the next check would mean
  // nothing.
  EXPECT_TRUE(motif[0] & kFunctionsGiven);
  EXPECT_EQ(motif[1], kMove | kClose);
}

TEST_F(GtkDialogTest, ControlsSitAndSizeWhereTheDescriptionPutsThem) {
  Open();
  // Looping over a member of the temporary keeps the whole description alive until the loop ends.
  for (const ControlDescription& control : SampleDescription().Controls) {
    SCOPED_TRACE(control.Name);
    GtkWidget* widget = ControlShowing(control.Text);
    ASSERT_NE(widget, nullptr);
    GtkAllocation at{};
    gtk_widget_get_allocation(widget, &at);
    // At 96 dots per inch a pixel is 15 twips: txtFirst, at 2040 by 600 twips, must sit at 136 by
    // 40 pixels.
    EXPECT_EQ(at.x, control.Left / 15);
    EXPECT_EQ(at.y, control.Top / 15);
    EXPECT_EQ(at.width, control.Width / 15) << "the theme outgrew the box";
    EXPECT_EQ(at.height, control.Height / 15) << "the theme outgrew the box";
  }
}

TEST_F(GtkDialogTest, GeometryFollowsTheDisplayResolution) {
  Open();  // GTK is up from here on
  dialog_.reset();
  // The setting counts in 1024ths of a dot per inch, so this is 144, one and a half times the
  // usual 96. GTK has default settings only once it has a display, hence the first Open.
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 144 * 1024, nullptr);
  Open();
  const WindowBox box = x_.Box(Window());
  // A pixel is now 10 twips: 6000 by 2400 gives 600 by 240, and Apply's left of 4200 and width of
  // 1500 give 420 and 150.
  EXPECT_EQ(box.width, 600);
  EXPECT_EQ(box.height, 240);
  GtkAllocation at{};
  gtk_widget_get_allocation(ControlShowing("Apply"), &at);
  EXPECT_EQ(at.x, 420);
  EXPECT_EQ(at.width, 150);
}

TEST_F(GtkDialogTest, FocusStartsOnTheFirstControlByTabIndexAndTabFollowsTheIndex) {
  Open();
  Keys("type X");  // the focused box has its text selected: typing replaces it
  // lblName has the lower index 0, but a label takes no typing, so the focus must start at index
  // 1.
  EXPECT_EQ(dialog_->ControlText("txtFirst"), "X");
  EXPECT_EQ(dialog_->ControlText("txtSecond"), "second");

  Keys("key Tab");
  Keys("type Y");
  EXPECT_EQ(dialog_->ControlText("txtSecond"), "Y");

  Keys("key shift+Tab");
  Keys("type Z");
  EXPECT_EQ(dialog_->ControlText("txtFirst"), "Z") << "Shift+Tab goes back";

  // From txtFirst the first Tab reaches txtSecond and the second reaches cmdApply, index 3.
  Keys("key Tab Tab");
  Keys("key space");  // the button after the second box has the focus now
  ASSERT_TRUE(WaitForEvent());
  EXPECT_EQ(log_, std::vector<std::string>{"click:cmdApply"});
}

TEST_F(GtkDialogTest, KeysMouseAndCloseBoxRaiseTheirEvents) {
  const struct {
    const char* what;
    // A function, not a ready string, because the window id and the places of the widgets exist
    // only once the dialog is open.
    std::function<std::string()> command;
    const char* expected;
  } cases[] = {
      {"Enter in a text box", [] { return std::string("xdotool key Return"); }, "click:cmdApply"},
      {"keypad Enter", [] { return std::string("xdotool key KP_Enter"); }, "click:cmdApply"},
      {"Escape", [] { return std::string("xdotool key Escape"); }, "click:cmdDiscard"},
      {"close box",
       [this] { return std::string(VINTREL_CLOSE_WINDOW) + " " + std::to_string(Window()); },
       "close"},
      {"mouse on a plain button",
       [this] {
         // The pointer needs screen coordinates: the window's corner, plus the button's place in
         // it, plus half its size. Other sits at 280 by 80 and measures 100 by 22 pixels, so the
         // click lands 330 right of and 91 below the corner.
         const WindowBox box = x_.Box(Window());
         GtkAllocation at{};
         gtk_widget_get_allocation(ControlShowing("Other"), &at);
         return "xdotool mousemove " + std::to_string(box.x + at.x + at.width / 2) + " " +
                std::to_string(box.y + at.y + at.height / 2) + " click 1";
       },
       "click:cmdOther"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    Open();
    ASSERT_EQ(Shell(c.command()), 0);
    ASSERT_TRUE(WaitForEvent());
    EXPECT_EQ(log_, std::vector<std::string>{c.expected});
    // The forms layer decides what an event does; the dialog stays until then.
    EXPECT_TRUE(x_.IsMapped(Window()));
    // Gone before the next round opens its own, so ControlShowing can't find a button of the old
    // window.
    dialog_.reset();
  }
}

TEST_F(GtkDialogTest, TheFormsLayerMayDestroyTheDialogInsideItsOwnCallback) {
  // As an unload does: the dialog goes away while GTK is still inside the
  // signal that raised the event.
  const struct {
    const char* what;
    bool closeBox;
    const char* keys;
  } cases[] = {{"Enter", false, "key Return"}, {"Escape", false, "key Escape"}, {"close box", true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    onClick_ = [this](std::string_view) { dialog_.reset(); };
    onClose_ = [this] { dialog_.reset(); };
    Open();
    // Taken now, because dialog_ is null once the callback has run.
    const std::uintptr_t window = Window();
    ASSERT_EQ(Shell(c.closeBox ? std::string(VINTREL_CLOSE_WINDOW) + " " + std::to_string(window)
                               : "xdotool " + std::string(c.keys)),
              0);
    // The command only queued the input; the callback runs, and destroys the dialog, inside this
    // loop.
    ASSERT_TRUE(RunLoopUntil([this] { return dialog_ == nullptr; }));
    // The X server may learn of the destruction a little later than the program does, so this
    // waits too.
    EXPECT_TRUE(RunLoopUntil([&] { return !x_.IsMapped(window); }));
  }
}

// GTK is C code, which an exception can't be relied on to unwind through. The test therefore
// checks that a failure in a callback reaches whoever runs the loop, with its type and value
// intact.
TEST_F(GtkDialogTest, WhatACallbackThrowsComesOutOfTheLoopAndTheLoopRunsOnAfterwards) {
  const struct {
    const char* what;
    std::function<void()> raise;
    std::function<bool(std::exception_ptr)> isExpected;
  } cases[] = {
      {"an error", [] { throw Error(91, "Object variable not set"); },
       [](std::exception_ptr e) {
         try {
           // Rethrowing is the way to learn the type held in the pointer; anything of another type
           // counts as unexpected.
           std::rethrow_exception(e);
         } catch (const Error& error) {
           return error.Number() == 91;
         } catch (...) {
           return false;
         }
       }},
      {"the end of the process", [] { throw ProcessEnd{3}; },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const ProcessEnd& end) {
           return end.exitCode == 3;
         } catch (...) {
           return false;
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    onClick_ = [&c](std::string_view) { c.raise(); };
    Open();
    ASSERT_EQ(Shell("xdotool key Escape"), 0);
    std::exception_ptr caught;
    try {
      // The condition never holds, so only the exception can end this before the 20 seconds are
      // over.
      RunLoopUntil([] { return false; }, 20s);
    } catch (...) {
      caught = std::current_exception();
    }
    ASSERT_TRUE(caught) << "the loop swallowed it";
    EXPECT_TRUE(c.isExpected(caught));
    dialog_.reset();
  }
  // With no hook left to throw, an exception in the last run could only be one kept from before.
  onClick_ = nullptr;
  EXPECT_NO_THROW(RunLoopUntil([] { return false; }, 1s)) << "the failure was rethrown twice";
}

TEST_F(GtkDialogTest, ControlTextReadsAndWritesEachKindOfControl) {
  Open();
  // Blanks at both ends, characters of two bytes, a backslash and quotes must all come back
  // unchanged.
  const std::string exotic = "  Grüße \\ ; # = \"x\"  ";
  for (const char* control : {"lblName", "txtFirst", "cmdOther"}) {
    SCOPED_TRACE(control);
    dialog_->SetControlText(control, exotic);
    EXPECT_EQ(dialog_->ControlText(control), exotic);
    // Empty text must replace the old text, not leave it standing.
    dialog_->SetControlText(control, "");
    EXPECT_EQ(dialog_->ControlText(control), "");
  }
}

TEST_F(GtkDialogTest, ATextBoxHoldsMoreThanGtksOwnBufferWouldAndTakesTypingAtItsEnd) {
  Open();
  // 70,000 characters, one of them of two bytes: past GTK's cap of 65,535.
  const std::string longText = std::string(69998, '0') + "\xC3\xA4" "5";
  // The literal is split before the 5 because a hex escape would otherwise take the 5 as one more
  // digit.
  dialog_->SetControlText("txtFirst", longText);
  EXPECT_EQ(dialog_->ControlText("txtFirst"), longText);
  Keys("key End");
  Keys("type 7");
  EXPECT_EQ(dialog_->ControlText("txtFirst"), longText + "7");
  Keys("key BackSpace BackSpace");
  // The first BackSpace removes the typed 7, the second the 5. That is one byte, so the expected
  // text still ends in a whole two-byte character.
  EXPECT_EQ(dialog_->ControlText("txtFirst"), longText.substr(0, longText.size() - 1));
}

TEST_F(GtkDialogTest, TheApplicationIconIsOffered) {
  const std::filesystem::path icon = std::filesystem::temp_directory_path() /
                                     ("vintrel-icon-" + std::to_string(::getpid()) + ".png");
  {
    GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    // The fill colour is written as RGBA: red 33, green 66, blue cc, fully opaque. The window
    // property puts alpha first, so the same pixel reads ff3366cc there.
    gdk_pixbuf_fill(pixels, 0x3366ccffU);
    ASSERT_TRUE(gdk_pixbuf_save(pixels, icon.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixels);
  }
  Open(SampleDescription(), icon);
  // The file may go as soon as the dialog is open; the window must have its pixels by then.
  std::filesystem::remove(icon);
  const auto data = x_.Longs(Window(), "_NET_WM_ICON");
  // Width and height come first, then one value per pixel: 1026 for this icon. More may follow if
  // other sizes are offered.
  ASSERT_GE(data.size(), 2U + 32U * 32U);
  EXPECT_EQ(data[0], 32U);
  EXPECT_EQ(data[1], 32U);
  // Each 32-bit value arrives in an unsigned long, which may be wider, so only the low 32 bits are
  // compared.
  EXPECT_EQ(data[2] & 0xffffffffU, 0xff3366ccU);  // ARGB
}

}  // namespace
}  // namespace vintrel::linux_backend
