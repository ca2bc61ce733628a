// The contract on the Linux runtime, on an X display of its own: saver
// windows on SDL, dialogs on GTK, settings in a key file under a private
// configuration folder.

#include <gtk/gtk.h>

#include <filesystem>

#include "contract_gtest.h"
#include "platform/linux/dialog/gtk_toolkit.h"
#include "platform/linux/runtime/linux_runtime.h"
#include "platform/linux/x11/x11_display_path.h"
#include "tests/support/settings_sandbox.h"
#include "tests/support/x_window_probe.h"

// Last: the X11 headers' macros clash with ordinary names.
#include <SDL_syswm.h>
#include <gdk/gdkx.h>

namespace vintrel::contract {
namespace {

using linux_backend::ExecutableLocation;
using linux_backend::LinuxRuntime;

std::filesystem::path ThisProgram() { return std::filesystem::canonical("/proc/self/exe"); }

// The GTK button of that caption inside a container, at any depth.
GtkWidget* ButtonShowing(GtkWidget* widget, const std::string& caption) {
  if (GTK_IS_BUTTON(widget)) {
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    return label != nullptr && caption == label ? widget : nullptr;
  }
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
      found = ButtonShowing(static_cast<GtkWidget*>(child->data), caption);
    }
    g_list_free(children);
  }
  return found;
}

class LinuxHost final : public Host {
 public:
  LinuxHost()
      : runtime_(ProjectDescription{"contract"}, linux_backend::LocationOfThisProgram(nullptr), "contract /c:1234",
                 std::nullopt, linux_backend::LinkedGtkDialogs(),
                 linux_backend::StandardDisplayPaths(linux_backend::LinkedX11Path())) {}

  Runtime& TheRuntime() override { return runtime_; }

  // What a window manager's close box sends; Xvfb runs none.
  void RequestClose(Form& form) override {
    const WindowHandle handle = runtime_.hWnd(form);
    auto window = static_cast<test_support::XWindowId>(handle);
    // A saver window's handle is its SDL id; a dialog's is its X window.
    if (SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(handle))) {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE) {
        window = info.info.x11.window;
      }
    }
    EXPECT_TRUE(probe_.RequestClose(window)) << "no window to close";
  }

  // GTK's own click on the dialog's button of that control.
  void PressButton(Form& form, std::string_view control) override {
    std::string caption;
    for (const ControlDescription& described : form.Description().Controls) {
      if (described.Name == control) {
        caption = described.Text;
      }
    }
    GdkWindow* native =
        gdk_x11_window_lookup_for_display(gdk_display_get_default(), static_cast<Window>(runtime_.hWnd(form)));
    gpointer owner = nullptr;
    if (native != nullptr) {
      gdk_window_get_user_data(native, &owner);
    }
    GtkWidget* button = owner != nullptr ? ButtonShowing(GTK_WIDGET(owner), caption) : nullptr;
    ASSERT_NE(button, nullptr) << "no button " << control;
    gtk_button_clicked(GTK_BUTTON(button));
  }

  [[nodiscard]] std::string SettingsApplication() const override { return "vintrel-contract"; }
  [[nodiscard]] std::string ExpectedCommand() const override { return "contract /c:1234"; }
  [[nodiscard]] std::string ExpectedAppPath() const override { return ThisProgram().parent_path().string(); }
  [[nodiscard]] std::string ExpectedAppExeName() const override { return ThisProgram().stem().string(); }

 private:
  test_support::SettingsSandbox settings_;
  test_support::XWindowProbe probe_;
  LinuxRuntime runtime_;
};

TEST_P(ContractTest, HoldsOnTheLinuxRuntime) { RunOnHost<LinuxHost>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Linux, ContractTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace vintrel::contract
