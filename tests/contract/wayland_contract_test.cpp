// The contract on the Linux runtime in a Wayland session of its own
// (headless sway, as tests/linux/wayland runs it): saver windows on the
// native Wayland path as full-screen toplevels, which the desktop can close,
// dialogs on GTK's Wayland backend. The desktop's part is sway's own
// command for closing a window.

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "contract_gtest.h"
#include "tests/support/test_forms.h"
#include "linux_contract_host.h"
#include "platform/directx.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/wayland/wayland_display.h"

namespace vintrel::contract {
namespace {

class WaylandHost final : public LinuxContractHost {
 public:
  // Toplevels, not layer-shell overlays: only a toplevel can be closed from
  // the desktop.
  WaylandHost() : LinuxContractHost(ToplevelsOnly()) {}

  // What the desktop's close (sway's kill of the window) sends. A saver
  // window is on the desktop once it has shown a frame, as the saver's run
  // shows them from its start.
  // Shows frames in a saver window until the desktop gives it the keyboard.
  bool ShowUntilFocused(Form& form) {
    // sway's tree: whether a window of the saver's title has the focus.
    const std::string command = R"(swaymsg -r -t get_tree | python3 -c '
import json, sys
def focused(node):
    return (node.get("focused") and node.get("name") == "Vintrel") or any(
        focused(child) for child in node.get("nodes", []) + node.get("floating_nodes", []))
sys.exit(0 if focused(json.load(sys.stdin)) else 1)')";
    return PumpUntil([&] {
      ShowAFrame(form);
      return std::system(command.c_str()) == 0;
    });
  }

  void RequestClose(Form& form) override {
    const bool saverWindow = form.Description().Border == BorderStyle::None;
    const std::string title = saverWindow ? "Vintrel" : form.Description().Caption;
    const std::string command = "swaymsg -q '[pid=" + std::to_string(::getpid()) + " title=\"^" + title +
                                "$\"] kill' 2>/dev/null";
    EXPECT_TRUE(PumpUntil([&] {
      if (saverWindow) {
        ShowAFrame(form);
      }
      return std::system(command.c_str()) == 0;
    })) << "no window to close: "
        << title;
  }

 protected:
  [[nodiscard]] GtkWidget* DialogWindow(WindowHandle handle) const override {
    // Off X11 a dialog's handle is its GTK window.
    return reinterpret_cast<GtkWidget*>(handle);
  }

 private:
  static linux_backend::DisplayPathTable ToplevelsOnly() {
    ::setenv(linux_backend::kDisplayVariable, "wayland-toplevel", 1);
    return linux_backend::StandardDisplayPaths({});
  }

  void ShowAFrame(Form& form) {
    auto& device = devices_[&form];
    if (!device) {
      D3DPRESENT_PARAMETERS parameters;
      parameters.BackBufferWidth = 640;
      parameters.BackBufferHeight = 480;
      parameters.BackBufferFormat = D3DFMT_R5G6B5;
      parameters.BackBufferCount = 1;
      parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
      device = LinuxRuntime().NewDirectX8()->Direct3DCreate()->CreateDevice(0, D3DDEVTYPE_HAL, LinuxRuntime().hWnd(form), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                                             parameters);
    }
    device->Present(nullptr, nullptr, 0, nullptr);
  }

  std::map<const Form*, std::shared_ptr<Direct3DDevice8>> devices_;
};

TEST_P(ContractTest, HoldsOnTheLinuxRuntimeOnWayland) { RunOnHost<WaylandHost>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Wayland, ContractTest, testing::ValuesIn(Cases()), CaseName);

// Beside the contract, what the Linux runtime does on each of its paths: a
// saver window with no run behind it (its Load event ended early) must not
// trap the screen, and closes on a press.
class IdleSaverWindow final : public Form {
 public:
  [[nodiscard]] const FormDescription& Description() const override { return description_; }
  void Form_Load() override {}
  void Form_Unload(std::int16_t&) override {}
  void Click(std::string_view) override {}

 private:
  FormDescription description_ = test_forms::FullScreenForm("frmIdle");
};

TEST(WaylandRuntimeTest, AnIdleSaverWindowClosesOnAKey) {
  WaylandHost host;
  IdleSaverWindow form;
  host.TheRuntime().Show(form);
  // Once the window has the keyboard, one key, as a user presses it, while
  // the runtime waits for events: wtype's keyboard is new to the seat, and
  // the window must be told of it before the key comes.
  ASSERT_TRUE(host.ShowUntilFocused(form)) << "the saver window never had the keyboard";
  int typed = -1;
  std::thread typist([&] { typed = std::system("wtype -s 300 a"); });
  host.TheRuntime().RunWhileFormsLoaded();
  typist.join();
  EXPECT_EQ(typed, 0);
  EXPECT_FALSE(host.TheRuntime().IsLoaded(form));
}

}  // namespace
}  // namespace vintrel::contract

namespace vintrel::linux_backend {
namespace {

// What the saver paces its frames by on Wayland: the fastest output's
// refresh as the compositor tells it, and again when a mode changes.
TEST(WaylandRuntimeTest, TheOutputsRefreshIsReadFromTheirModes) {
  std::string why;
  const std::shared_ptr<wayland::Display> display = wayland::Display::Connect(nullptr, kDisplayPatience, why);
  ASSERT_TRUE(display) << why;
  EXPECT_EQ(display->FastestRefreshHz(), 60);
  const std::uint64_t before = display->OutputsGeneration();
  ASSERT_EQ(std::system("swaymsg -q output HEADLESS-1 mode 1280x720@30Hz"), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (display->OutputsGeneration() == before && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(display->Dispatch(std::chrono::milliseconds(100)));
  }
  EXPECT_EQ(display->FastestRefreshHz(), 30);
}

}  // namespace
}  // namespace vintrel::linux_backend
