// A pointer for a compositor that has no input devices (headless sway): it
// keeps one zwlr_virtual_pointer_v1 alive, so the seat has a pointer and
// `swaymsg seat - cursor move DX DY` moves it, and sends what it is told on
// standard input, one command a line:
//   button [left|right|middle]   a press and its release
//   wheel [STEPS]                wheel steps, down (negative: up)
//   move DX DY                   relative motion
// It prints "ready" once the pointer exists and "ok" once the compositor has
// had each command; it ends at the end of its input.
//   vintrel-virtual-pointer      (with WAYLAND_DISPLAY set)

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* object) const { Destroy(object); }
};
using Display = std::unique_ptr<wl_display, Deleter<wl_display, wl_display_disconnect>>;
using Registry = std::unique_ptr<wl_registry, Deleter<wl_registry, wl_registry_destroy>>;
using Manager = std::unique_ptr<zwlr_virtual_pointer_manager_v1,
                                Deleter<zwlr_virtual_pointer_manager_v1, zwlr_virtual_pointer_manager_v1_destroy>>;
using Pointer =
    std::unique_ptr<zwlr_virtual_pointer_v1, Deleter<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy>>;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    static_cast<Manager*>(data)->reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1)));
  }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

std::uint32_t Milliseconds() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// False for a line that is no command.
bool Send(zwlr_virtual_pointer_v1* pointer, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "button") {
    std::string which = "left";
    words >> which;
    const std::uint32_t code = which == "left" ? BTN_LEFT : which == "right" ? BTN_RIGHT : which == "middle" ? BTN_MIDDLE : 0;
    if (code == 0) return false;
    zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), code, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), code, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
  }
  if (command == "wheel") {
    int steps = 1;
    words >> steps;
    if (steps == 0) return false;
    // One step of a mouse wheel is 15 units of scroll with a discrete count of 1.
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer, Milliseconds(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_stop(pointer, Milliseconds(), WL_POINTER_AXIS_VERTICAL_SCROLL);
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
  }
  if (command == "move") {
    double dx = 0;
    double dy = 0;
    if (!(words >> dx >> dy)) return false;
    zwlr_virtual_pointer_v1_motion(pointer, Milliseconds(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
  }
  return false;
}

}  // namespace

int main() {
  const Display display(wl_display_connect(nullptr));
  if (!display) {
    std::cerr << "vintrel-virtual-pointer: no Wayland compositor on $WAYLAND_DISPLAY\n";
    return 1;
  }
  Manager manager;
  const Registry registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &kRegistryListener, &manager);
  wl_display_roundtrip(display.get());
  if (!manager) {
    std::cerr << "vintrel-virtual-pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n";
    return 1;
  }
  // No seat named: the compositor's default one.
  const Pointer pointer(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager.get(), nullptr));
  if (wl_display_roundtrip(display.get()) < 0) {
    std::cerr << "vintrel-virtual-pointer: the compositor refused the pointer\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!Send(pointer.get(), line)) {
      std::cerr << "vintrel-virtual-pointer: not a command: " << line << '\n';
      return 2;
    }
    if (wl_display_roundtrip(display.get()) < 0) {
      std::cerr << "vintrel-virtual-pointer: the compositor went away\n";
      return 1;
    }
    std::cout << "ok" << std::endl;
  }
  return 0;
}
