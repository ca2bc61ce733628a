// The X11 plumbing every X11 piece shares, on a real X server: where X
// errors go while traps and a watch live, and reading a window's property.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/window_property.h"
#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

// What reached the handler set before the plumbing's: the resource of
// each error, in order.
std::vector<XID> errorsPassedOn;
int NoteError(Display*, XErrorEvent* error) {
  errorsPassedOn.push_back(error->resourceid);
  return 0;
}

// An error about `window` (which is not there) on `display`, read at once.
void CauseErrorAbout(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XSync(display, False);
}

class X11PlumbingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first) << "no X display";
    ASSERT_TRUE(second);
    errorsPassedOn.clear();
    before_ = XSetErrorHandler(NoteError);
  }
  void TearDown() override { XSetErrorHandler(before_); }

  OwnedDisplay first = OpenOwnDisplay();
  OwnedDisplay second = OpenOwnDisplay();
  // Ids no client has made: any request about them fails.
  static constexpr Window kGone = 0x1FFFFF1;
  static constexpr Window kOther = 0x1FFFFF2;

 private:
  XErrorHandler before_ = nullptr;
};

TEST_F(X11PlumbingTest, ATrapTakesTheErrorsOfItsConnectionOnly) {
  {
    XErrorTrap trap(first.get());
    CauseErrorAbout(first.get(), kGone);
    EXPECT_EQ(trap.LastError(), BadWindow);
    trap.Forget();
    EXPECT_EQ(trap.LastError(), 0);
    CauseErrorAbout(second.get(), kOther);
    EXPECT_EQ(trap.LastError(), 0);
    EXPECT_EQ(errorsPassedOn, std::vector<XID>{kOther});
  }
  // Gone with its trap, the plumbing's handler has given the handler back.
  EXPECT_EQ(XSetErrorHandler(NoteError), NoteError);
}

TEST_F(X11PlumbingTest, AWatchLearnsItsWindowWentAndThenPassesOverWhatFollows) {
  {
    XWindowWatch watch(kGone);
    CauseErrorAbout(second.get(), kOther);
    EXPECT_FALSE(watch.Gone());
    EXPECT_EQ(errorsPassedOn, std::vector<XID>{kOther});
    CauseErrorAbout(second.get(), kGone);
    EXPECT_TRUE(watch.Gone());
    // Once the window is gone, what drew into it fails: no error goes on.
    CauseErrorAbout(second.get(), kOther);
    EXPECT_EQ(errorsPassedOn, std::vector<XID>{kOther});
  }
  EXPECT_EQ(XSetErrorHandler(NoteError), NoteError);
}

TEST_F(X11PlumbingTest, ATrapComesBeforeTheWatchOnItsOwnConnection) {
  XWindowWatch watch(kGone);
  {
    XErrorTrap trap(first.get());
    CauseErrorAbout(first.get(), kGone);
    EXPECT_EQ(trap.LastError(), BadWindow);
    EXPECT_FALSE(watch.Gone());
  }
  // The watch still holds the handler once the trap has gone.
  CauseErrorAbout(second.get(), kGone);
  EXPECT_TRUE(watch.Gone());
  EXPECT_TRUE(errorsPassedOn.empty());
}

TEST_F(X11PlumbingTest, APropertyOf32BitItemsReadsBackAndAnAbsentOneReadsAsNothing) {
  Display* display = first.get();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  const auto [list, one, two, absent] =
      InternAtoms<4>(display, {"_VINTREL_TEST_LIST", "_VINTREL_TEST_ONE", "_VINTREL_TEST_TWO", "_VINTREL_TEST_ABSENT"});
  std::array<Atom, 2> items{one, two};
  XChangeProperty(display, window, list, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(items.data()),
                  2);
  XSync(display, False);

  EXPECT_EQ(ReadProperty32(display, window, list, XA_ATOM, 16), (std::vector<unsigned long>{one, two}));
  EXPECT_EQ(ReadProperty32(display, window, list, XA_ATOM, 1), std::vector<unsigned long>{one});
  EXPECT_EQ(ReadProperty32(display, window, absent, XA_ATOM, 16), std::nullopt);
  EXPECT_EQ(ReadProperty32(display, window, list, XA_CARDINAL, 16), std::nullopt);
  EXPECT_TRUE(PropertyHoldsAtom(display, window, list, two, 16));
  EXPECT_FALSE(PropertyHoldsAtom(display, window, list, absent, 16));
  EXPECT_FALSE(PropertyHoldsAtom(display, window, absent, one, 16));
  XDestroyWindow(display, window);
}

}  // namespace
}  // namespace vintrel::linux_backend
