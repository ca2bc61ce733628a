/*
 * Opens the saver's Wayland connection, binds the globals it uses and keeps the list of outputs
 * current. Connect runs two roundtrips: the registry's announcements reach Global in the first,
 * and what the bound objects say of themselves arrives by the second. After that Dispatch moves
 * the events; the static listener functions get a Display or an Output as their data pointer and
 * write straight into it. outputsGeneration_ is the shared sign of change, raised when an output
 * is added, is removed or ends a description. The listeners hold raw pointers, so those objects
 * must keep their address while their proxies live.
 */
#include "platform/linux/wayland/wayland_display.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <wayland-client.h>

#include "platform/linux/wayland/wayland_log.h"
#include "platform/linux/wayland/wayland_seat.h"
#include "platform/linux/wayland/layer_shell_protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace vintrel::linux_backend::wayland {
namespace {

// The versions asked for: no more than this code knows.
constexpr std::uint32_t kCompositorVersion = 4;  // damage_buffer
constexpr std::uint32_t kShmVersion = 1;
constexpr std::uint32_t kOutputVersion = 2;  // scale and done
constexpr std::uint32_t kLayerShellVersion = 1;
constexpr std::uint32_t kWmBaseVersion = 1;
constexpr std::uint32_t kSubcompositorVersion = 1;
constexpr std::uint32_t kViewporterVersion = 1;
constexpr std::uint32_t kFractionalScaleVersion = 1;
constexpr std::uint32_t kActivationVersion = 1;
constexpr std::uint32_t kXdgOutputVersion = 2;  // its "done" is wl_output's from version 3 on

template <typename Proxy>
Proxy* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
                  std::uint32_t wanted) {
  // Binding above the offered version is a protocol error, and binding above the wanted one could
  // bring events this code doesn't handle. With 2 wanted, an output offered at 4 is bound at 2,
  // and one offered at 1 stays at 1.
  return static_cast<Proxy*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

Output& OutputOf(void* data) { return *static_cast<Output*>(data); }

// This position counts only while xdg-output has told no usable size: LogicalX and LogicalY fall
// back to it.
void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {
  OutputOf(data).positionX = x;
  OutputOf(data).positionY = y;
}

// xdg-output's description of an output ends with wl_output's own "done".
struct XdgOutputEvents {
  static void Position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    OutputOf(data).logicalX = x;
    OutputOf(data).logicalY = y;
  }
  static void Size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    Output& output = OutputOf(data);
    output.logicalWidth = width;
    output.logicalHeight = height;
    // A size that isn't positive switches the whole logical place off again, position included,
    // and the Logical getters go back to the geometry and to the mode divided by the scale.
    output.logicalKnown = width > 0 && height > 0;
  }
  // Before version 3 it has a "done" of its own, which ends a change too.
  static void Done(void* data, zxdg_output_v1*);
  static void Text(void*, zxdg_output_v1*, const char*) {}
};

struct OutputEvents {
  static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                   std::int32_t refresh) {
    // A compositor may also announce modes the output isn't using; taking those would leave the
    // size and refresh of whichever came last.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
      OutputOf(data).modeWidth = width;
      OutputOf(data).modeHeight = height;
      // A negative rate becomes 0, which stands for "not told" and can't win in FastestRefreshHz.
      OutputOf(data).refreshMilliHz = std::max(0, refresh);
    }
  }
  // Kept at 1 or more because LogicalWidth and LogicalHeight divide by it.
  static void Scale(void* data, wl_output*, std::int32_t factor) { OutputOf(data).scale = std::max(1, factor); }
  // Not sent at the version bound (2).
  static void Text(void*, wl_output*, const char*) {}
};

// The compositor may take a client that leaves pings unanswered for hung. The answer is queued
// while events are dispatched and leaves with a later flush, so Dispatch has to be called
// regularly.
void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

}  // namespace

// An output's "done" ends a description: its display learns the outputs
// changed (a friend, for the count it keeps).
struct OutputDone {
  static void Done(void* data, wl_output*);
};

// Each failure sets `why` and returns null; letting go of `self` then runs the destructor, which
// frees whatever was bound up to that point.
std::shared_ptr<Display> Display::Connect(const char* name, std::chrono::milliseconds patience, std::string& why) {
  std::shared_ptr<Display> self(new Display());
  const LogCapture libwaylandSays;
  const auto withWhatLibwaylandSaid = [&libwaylandSays](std::string reason) {
    const std::string said = libwaylandSays.Last();
    return said.empty() ? reason : reason + "; libwayland says \"" + said + "\"";
  };
  const char* variable = std::getenv("WAYLAND_DISPLAY");
  // The compositor as messages name it.
  const std::string named = name != nullptr ? std::string("\"") + name + "\""
                            : variable == nullptr ? std::string("\"wayland-0\" (WAYLAND_DISPLAY is not set)")
                            : *variable == '\0' ? std::string("\"wayland-0\" (WAYLAND_DISPLAY is empty)")
                                                : std::string("\"") + variable + "\" (WAYLAND_DISPLAY)";
  self->display_ = wl_display_connect(name);
  if (self->display_ == nullptr) {
    why = withWhatLibwaylandSaid("no Wayland compositor answers on " + named);
    return nullptr;
  }
  // Made before the registry has its listener, because Global asks the seat whether it is bound
  // already.
  self->seat_ = std::make_unique<Seat>();
  // libwayland keeps the pointer to a listener table, not a copy, so the table must outlive the
  // proxy: hence static here and for the other long-lived listeners.
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
  self->registry_ = wl_display_get_registry(self->display_);
  // The raw pointer stays good because the Display is on the heap and destroys the registry before
  // it goes.
  wl_registry_add_listener(self->registry_, &kRegistry, self.get());
  // The globals, then what the bound ones say of themselves (outputs, seat).
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Both rounds share one deadline: with a patience of 5 seconds, a first round that takes 3
  // leaves 2 for the second.
  for (int round = 0; round < 2; ++round) {
    switch (self->RoundtripBy(deadline)) {
      case Answer::Answered:
        // Goes on with the for loop, not the switch: the next round, or the checks below after the
        // second.
        continue;
      case Answer::Broken:
        why = withWhatLibwaylandSaid("the Wayland compositor on " + named + " broke the connection");
        return nullptr;
      case Answer::Late:
        why = "the Wayland compositor on " + named + " took the connection but did not answer within " +
              std::to_string(patience.count() / 1000) + " seconds";
        return nullptr;
    }
  }
  // The registry never says what is missing. Only an answered roundtrip shows that the globals
  // there at the start have all been announced, so these checks can't come earlier.
  if (self->compositor_ == nullptr || self->shm_ == nullptr) {
    why = "the Wayland compositor offers no surfaces in shared memory";
    return nullptr;
  }
  // One shell is enough, so either getter may still return null on a connected Display.
  if (self->layerShell_ == nullptr && self->wmBase_ == nullptr) {
    why = "the Wayland compositor offers neither the layer shell nor xdg-shell";
    return nullptr;
  }
  // Without a seat no key or pointer could ever end the run.
  if (!self->seat_->Bound()) {
    why = "the Wayland compositor on " + named + " has no seat: no keyboard or pointer could end the saver";
    return nullptr;
  }
  return self;
}

// Goes from the dependent objects to the connection. A null display_ means the connect failed, and
// then nothing else was made.
Display::~Display() {
  if (display_ == nullptr) {
    return;
  }
  // Outputs and seat are dropped by hand because members are destroyed only after this body, when
  // the connection their proxies need would already be gone.
  outputs_.clear();
  seat_.reset();
  if (layerShell_ != nullptr) {
    // Its destroy request came with version 3: before, the proxy just goes.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(layerShell_)) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
      zwlr_layer_shell_v1_destroy(layerShell_);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
    }
  }
  if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (fractionalScale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
  if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
  if (xdgOutputs_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // Has to come last: it frees the connection that the destroy calls above work on.
  wl_display_disconnect(display_);
}

// Runs once for each announced global, during Connect and also later when something is plugged in.
// For the single globals the first of a kind is kept and further ones are ignored, which keeps a
// bound proxy from being overwritten and lost.
void Display::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
  Display& self = *static_cast<Display*>(data);
  const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
  if (is(wl_compositor_interface) && self.compositor_ == nullptr) {
    self.compositor_ = BindGlobal<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (is(wl_shm_interface) && self.shm_ == nullptr) {
    self.shm_ = BindGlobal<wl_shm>(registry, name, &wl_shm_interface, version, kShmVersion);
  } else if (is(wl_seat_interface) && !self.seat_->Bound()) {
    // The seat is told the version really bound, the same minimum BindGlobal works out, not the
    // one the compositor offered.
    self.seat_->Bind(BindGlobal<wl_seat>(registry, name, &wl_seat_interface, version, Seat::kVersion),
                     std::min(version, Seat::kVersion));
  } else if (is(wl_output_interface)) {
    // No check for an earlier one here: there is a global for each output, and each gets its own
    // entry.
    self.AddOutput(name, version);
  } else if (is(zwlr_layer_shell_v1_interface) && self.layerShell_ == nullptr) {
    self.layerShell_ =
        BindGlobal<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
  } else if (is(xdg_wm_base_interface) && self.wmBase_ == nullptr) {
    static constexpr xdg_wm_base_listener kWmBase{WmBasePing};
    self.wmBase_ = BindGlobal<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
    xdg_wm_base_add_listener(self.wmBase_, &kWmBase, &self);
  } else if (is(wl_subcompositor_interface) && self.subcompositor_ == nullptr) {
    self.subcompositor_ =
        BindGlobal<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, kSubcompositorVersion);
  } else if (is(wp_viewporter_interface) && self.viewporter_ == nullptr) {
    self.viewporter_ = BindGlobal<wp_viewporter>(registry, name, &wp_viewporter_interface, version, kViewporterVersion);
  } else if (is(wp_fractional_scale_manager_v1_interface) && self.fractionalScale_ == nullptr) {
    self.fractionalScale_ = BindGlobal<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, kFractionalScaleVersion);
  } else if (is(xdg_activation_v1_interface) && self.activation_ == nullptr) {
    self.activation_ =
        BindGlobal<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, kActivationVersion);
  } else if (is(zxdg_output_manager_v1_interface) && self.xdgOutputs_ == nullptr) {
    self.xdgOutputs_ =
        BindGlobal<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
    // Outputs bound before it learn their logical place now.
    for (const auto& output : self.outputs_) self.FollowLogicalPlace(*output);
  }
}

// Called from AddOutput and again when the xdg-output manager turns up, since globals may be
// announced in either order. The first test covers an output that comes before the manager; the
// second keeps an output from getting two xdg-output objects.
void Display::FollowLogicalPlace(Output& output) {
  if (xdgOutputs_ == nullptr || output.xdgOutput != nullptr) return;
  // The entries stand in the protocol's order: position, size, done, name, description. The last
  // two carry text that isn't used here, but libwayland needs a function for each event it
  // delivers.
  static constexpr zxdg_output_v1_listener kXdgOutput{XdgOutputEvents::Position, XdgOutputEvents::Size,
                                                      XdgOutputEvents::Done, XdgOutputEvents::Text,
                                                      XdgOutputEvents::Text};
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutput, &output);
}

void Display::AddOutput(std::uint32_t name, std::uint32_t version) {
  // On the heap, so the address given to the listeners stays the same when outputs_ grows and
  // moves its pointers.
  auto output = std::make_unique<Output>();
  output->name = name;
  output->output = BindGlobal<wl_output>(registry_, name, &wl_output_interface, version, kOutputVersion);
  static constexpr wl_output_listener kListener{OutputGeometry, OutputEvents::Mode, OutputDone::Done,
                                                OutputEvents::Scale,
                                                OutputEvents::Text, OutputEvents::Text};
  wl_output_add_listener(output->output, &kListener, output.get());
  // Set after the listener is added, yet in time: the new proxy's events are handled only once
  // this function has returned, and Done reads this pointer.
  output->display = this;
  FollowLogicalPlace(*output);
  if (version < kOutputVersion) {
    output->described = true;  // no "done" will come
  }
  outputs_.push_back(std::move(output));
  // Counts the arrival itself, so the number may rise before the output is described; its "done"
  // raises it again.
  ++outputsGeneration_;
}

// Both protocols' "done" share one path. The null is harmless because OutputDone::Done doesn't use
// its proxy argument.
void XdgOutputEvents::Done(void* data, zxdg_output_v1*) { OutputDone::Done(data, nullptr); }

// The other events have already written their fields when this comes. Raising the count here
// rather than in each of them gives one change for a whole batch of mode, scale and place.
void OutputDone::Done(void* data, wl_output*) {
  Output& output = OutputOf(data);
  output.described = true;
  ++output.display->outputsGeneration_;
}

// The registry gives only the number of what went. Outputs are the one kind looked up by it; for
// any other global nothing happens and the proxy is kept.
void Display::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  Display& self = *static_cast<Display*>(data);
  const auto gone = std::find_if(self.outputs_.begin(), self.outputs_.end(),
                                 [name](const std::unique_ptr<Output>& output) { return output->name == name; });
  if (gone != self.outputs_.end()) {
    // Destroys the Output and its proxies, so a pointer or reference taken from Outputs() may not
    // be kept across a Dispatch.
    self.outputs_.erase(gone);
    ++self.outputsGeneration_;
  }
}

// The xdg-output object goes before the wl_output it was made from. Release is a request that
// older bindings don't have, so below that version only the local proxy is destroyed.
Output::~Output() {
  if (xdgOutput != nullptr) zxdg_output_v1_destroy(xdgOutput);
  if (output != nullptr) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(output);
    } else {
      wl_output_destroy(output);
    }
  }
}

int Display::FastestRefreshHz() const noexcept {
  int fastest = 0;
  for (const auto& output : outputs_) {
    fastest = std::max(fastest, output->refreshMilliHz);
  }
  // Adding 500 before the division rounds to the nearest: 59940 mHz gives 60440 / 1000 = 60. With
  // no rate told, 500 / 1000 stays 0.
  return (fastest + 500) / 1000;
}

// libwayland's errors are final: once one is set, the connection stays unusable.
bool Display::Broken() const { return wl_display_get_error(display_) != 0; }

// Does the work of wl_display_roundtrip, which has no time limit. The compositor handles requests
// in order, so the answer to a sync sent now shows that everything before it has been handled.
Display::Answer Display::RoundtripBy(std::chrono::steady_clock::time_point deadline) {
  bool done = false;
  static constexpr wl_callback_listener kDone{[](void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
  }};
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kDone, &done);
  while (!done) {
    // Rounded up, so that 0.4 ms left still waits 1 ms; rounding down would give 0 and report Late
    // before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // The callback points at `done` on this stack frame. Left alive, a late answer handled by a
      // later Dispatch would write to memory that is no longer ours.
      wl_callback_destroy(callback);
      return Answer::Late;
    }
    // True doesn't mean the answer came: the wait may have run out or other events arrived, so the
    // loop looks at `done` and the clock again.
    if (!Dispatch(left)) {
      return Answer::Broken;  // the callback goes with the connection
    }
  }
  return Answer::Answered;
}

// Follows libwayland's order for reading: empty the queue, announce the read, flush, poll, then
// read or cancel. Each path after a successful prepare must end in one of those two, or the read
// stays announced.
bool Display::Dispatch(std::chrono::milliseconds wait) {
  if (Broken()) {
    return false;
  }
  // Preparing fails while events are still queued. They are handled first, as otherwise poll could
  // sleep although there is work to do.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  // A full socket is no failure: what's left goes with the next flush.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    return false;
  }
  pollfd watched{wl_display_get_fd(display_), POLLIN, 0};
  // A wait of 0 only looks. Running out of time, or being interrupted by a signal, isn't an error:
  // the read is called off and the call can still return true.
  const int ready = poll(&watched, 1, static_cast<int>(wait.count()));
  if (ready > 0 && (watched.revents & POLLIN) != 0) {
    // This only moves events from the socket into the queue; the listeners run in the dispatch
    // below.
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  return wl_display_dispatch_pending(display_) >= 0;
}

}  // namespace vintrel::linux_backend::wayland
