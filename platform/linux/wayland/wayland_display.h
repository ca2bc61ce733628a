#pragma once
// One connection to a Wayland compositor and the globals the saver uses:
// the compositor, shared memory, the first seat, the outputs (followed as
// they come and go, with their place in the desktop's layout), the shells
// that put a surface on an output (the wlr layer shell where there is one,
// xdg-shell's full-screen toplevel everywhere), and where offered what
// lets the compositor scale a surface (subsurfaces, wp_viewporter,
// wp_fractional_scale_v1) and what asks it to give a toplevel the keyboard
// (xdg_activation_v1). One thread: events are read and handled only inside
// Dispatch and Roundtrip.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_output;
struct wl_subcompositor;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct xdg_activation_v1;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace vintrel::linux_backend::wayland {

class Display;
class Seat;

// One output as the compositor describes it; released with it.
struct Output {
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Where it lies in the desktop's layout, in surface coordinates: told
  // by xdg-output where offered (the compositor's own, after scaling and
  // transforms), else the mode divided by the scale at wl_output's place.
  [[nodiscard]] int LogicalX() const noexcept { return logicalKnown ? logicalX : positionX; }
  [[nodiscard]] int LogicalY() const noexcept { return logicalKnown ? logicalY : positionY; }
  [[nodiscard]] int LogicalWidth() const noexcept { return logicalKnown ? logicalWidth : modeWidth / scale; }
  [[nodiscard]] int LogicalHeight() const noexcept { return logicalKnown ? logicalHeight : modeHeight / scale; }

  std::uint32_t name = 0;  // the registry's name of the global
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  int modeWidth = 0;  // the current mode, in the output's pixels
  int modeHeight = 0;
  int refreshMilliHz = 0;  // the current mode's; 0: not told
  int scale = 1;
  int positionX = 0;  // wl_output's geometry
  int positionY = 0;
  bool logicalKnown = false;  // xdg-output told its logical place
  int logicalX = 0;
  int logicalY = 0;
  int logicalWidth = 0;
  int logicalHeight = 0;
  bool described = false;  // its first "done" has come
  Display* display = nullptr;
};

class Display {
 public:
  // Connects to the compositor of $WAYLAND_DISPLAY (null: the default) and
  // learns its globals, waiting no longer than `patience` for its answers.
  // Null when none answers in time, or it lacks the compositor,
  // shared-memory, seat or shell globals a saver needs; `why` then says what.
  static std::shared_ptr<Display> Connect(const char* name, std::chrono::milliseconds patience, std::string& why);

  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display();

  [[nodiscard]] wl_display* Get() const noexcept { return display_; }
  [[nodiscard]] wl_compositor* Compositor() const noexcept { return compositor_; }
  [[nodiscard]] wl_shm* Shm() const noexcept { return shm_; }
  [[nodiscard]] zwlr_layer_shell_v1* LayerShell() const noexcept { return layerShell_; }
  [[nodiscard]] xdg_wm_base* WmBase() const noexcept { return wmBase_; }
  // Null where the compositor doesn't offer them.
  [[nodiscard]] wl_subcompositor* Subcompositor() const noexcept { return subcompositor_; }
  [[nodiscard]] wp_viewporter* Viewporter() const noexcept { return viewporter_; }
  [[nodiscard]] wp_fractional_scale_manager_v1* FractionalScale() const noexcept { return fractionalScale_; }
  [[nodiscard]] xdg_activation_v1* Activation() const noexcept { return activation_; }
  // The seat's keyboard and pointer; there always is one, if with no devices.
  [[nodiscard]] Seat& TheSeat() const noexcept { return *seat_; }

  [[nodiscard]] const std::vector<std::unique_ptr<Output>>& Outputs() const noexcept { return outputs_; }
  // The fastest refresh of the outputs, in whole hertz rounded to the
  // nearest; 0 when none is told.
  [[nodiscard]] int FastestRefreshHz() const noexcept;
  // Goes up whenever an output comes, goes or changes its mode or scale.
  [[nodiscard]] std::uint64_t OutputsGeneration() const noexcept { return outputsGeneration_; }

  // Sends what is queued, then reads and handles what has arrived, waiting
  // up to `wait` for something to come. False once the connection is
  // broken (the compositor went away).
  bool Dispatch(std::chrono::milliseconds wait = std::chrono::milliseconds{0});
  // Waits until the compositor has handled everything sent so far, or the
  // deadline has passed.
  enum class Answer { Answered, Broken, Late };
  Answer RoundtripBy(std::chrono::steady_clock::time_point deadline);
  [[nodiscard]] bool Broken() const;

 private:
  Display() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void FollowLogicalPlace(Output& output);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  std::unique_ptr<Seat> seat_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::uint64_t outputsGeneration_ = 0;

  friend struct OutputDone;
};

}  // namespace vintrel::linux_backend::wayland
