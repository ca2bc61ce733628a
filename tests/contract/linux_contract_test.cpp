// The contract on the Linux runtime, on an X display of its own: saver
// windows on the X11 path, dialogs on GTK.

#include <gtk/gtk.h>

#include "contract_gtest.h"
#include "linux_contract_host.h"
#include "platform/linux/x11/x11_display_path.h"
#include "tests/support/x_window_probe.h"

// Last: the X11 headers' macros clash with ordinary names.
#include <gdk/gdkx.h>

namespace vintrel::contract {
namespace {

class X11Host final : public LinuxContractHost {
 public:
  X11Host() : LinuxContractHost(linux_backend::StandardDisplayPaths(linux_backend::LinkedX11Path())) {}

  // What a window manager's close box sends; Xvfb runs none.
  // A saver window's handle, as a dialog's, is its X window.
  void RequestClose(Form& form) override {
    const auto window = static_cast<test_support::XWindowId>(LinuxRuntime().hWnd(form));
    EXPECT_TRUE(probe_.RequestClose(window)) << "no window to close";
  }

 protected:
  [[nodiscard]] GtkWidget* DialogWindow(WindowHandle handle) const override {
    GdkWindow* native = gdk_x11_window_lookup_for_display(gdk_display_get_default(), static_cast<Window>(handle));
    gpointer owner = nullptr;
    if (native != nullptr) {
      gdk_window_get_user_data(native, &owner);
    }
    return owner != nullptr ? GTK_WIDGET(owner) : nullptr;
  }

 private:
  test_support::XWindowProbe probe_;
};

TEST_P(ContractTest, HoldsOnTheLinuxRuntime) { RunOnHost<X11Host>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Linux, ContractTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace vintrel::contract
