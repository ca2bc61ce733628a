// An application that holds idleness off the way video players and browsers
// do, for the idle watcher's tests:
//   vintrel-idle-inhibitor KIND
// KIND is one of
//   x11-suspend    XScreenSaverSuspend(True) on $DISPLAY
//   x11-reset      XResetScreenSaver every half second
//   wayland        a mapped toplevel with a zwp_idle_inhibitor_v1
//   gnome-session  org.gnome.SessionManager.Inhibit with the idle flag
//   freedesktop    org.freedesktop.ScreenSaver.Inhibit
// It prints "holding" once it holds; "release" on standard input lets go
// (it prints "released") and "hold" takes it again; end of input ends it
// without letting go first (its connection's end then does).

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Ends the whole process with status 1. std::exit doesn't unwind the stack, so no holder's
// destructor runs on this path. Because it never returns, HolderOf may end in a call to it without
// a return statement.
[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "vintrel-idle-inhibitor: " << why << '\n';
  std::exit(1);
}

// One way of holding idleness off.
class Holder {
 public:
  // main owns its holder as a unique_ptr to this base, so the destructor must be virtual for the
  // derived connections to be closed.
  virtual ~Holder() = default;
  // Called once at the start and again for a "hold" line. main passes commands on without keeping
  // track of the state, so Hold and Release are meant to alternate. Both return only after the
  // other side has handled the request, since main prints its answer right after them.
  virtual void Hold() = 0;
  virtual void Release() = 0;
  // A descriptor to wait on besides standard input, and what to do with it
  // readable or the wait's time out (-1: none).
  [[nodiscard]] virtual int Descriptor() const { return -1; }
  // The timeout main hands to poll, in milliseconds; -1 waits without a limit.
  [[nodiscard]] virtual int WaitMs() const { return -1; }
  virtual void Tick() {}
};

// Has two modes over one X connection. A suspension stays in force on the server until it is
// lifted or the connection ends, while a reset only restarts the server's idle count and so has to
// be repeated for as long as the hold lasts.
class X11Holder : public Holder {
 public:
  explicit X11Holder(bool suspend) : suspend_(suspend), display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) Fail("no X display");
  }
  ~X11Holder() override { XCloseDisplay(display_); }
  void Hold() override {
    // Set before Tick, which resets only while held: the first reset then goes out at once and not
    // half a second later.
    held_ = true;
    if (suspend_) XScreenSaverSuspend(display_, True);
    Tick();
  }
  void Release() override {
    held_ = false;
    if (suspend_) XScreenSaverSuspend(display_, False);
    // Xlib buffers requests. XSync sends them and waits until the server has processed them, so
    // "released" isn't printed too early.
    XSync(display_, False);
  }
  // Only a held x11-reset needs waking: it gives 500, so main's poll times out and calls Tick
  // twice a second. After Release, and in suspend mode, it gives -1 and no tick is due.
  [[nodiscard]] int WaitMs() const override { return !suspend_ && held_ ? 500 : -1; }
  void Tick() override {
    if (!suspend_ && held_) XResetScreenSaver(display_);
    XSync(display_, False);
  }

 private:
  bool suspend_;
  bool held_ = false;
  Display* display_;
};

class WaylandHolder : public Holder {
 public:
  // Builds the window in the order xdg-shell demands: bind the globals, give the surface its
  // toplevel role, commit it without a buffer, wait for the configure event, and only then attach
  // pixels. A buffer committed before the first configure is acknowledged is a protocol error.
  WaylandHolder() : display_(wl_display_connect(nullptr)) {
    if (display_ == nullptr) Fail("no Wayland display");
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistry, this);
    // Returns after the compositor has announced its globals and Global has run for them, so the
    // pointers checked next are filled if the interfaces exist.
    wl_display_roundtrip(display_);
    if (compositor_ == nullptr || shm_ == nullptr || wmBase_ == nullptr || inhibitManager_ == nullptr) {
      Fail("the compositor lacks the compositor, shm, xdg_wm_base or zwp_idle_inhibit_manager_v1 global");
    }
    surface_ = wl_compositor_create_surface(compositor_);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_set_title(toplevel_, "idle inhibitor");
    // This commit carries no buffer; it asks the compositor for the first configure event.
    wl_surface_commit(surface_);
    // Each dispatch blocks for events and may run Configure, which sets the flag. A negative
    // result means the connection failed, and ends the loop as well.
    while (!configured_ && wl_display_dispatch(display_) >= 0) {
    }
    // A mapped, visible window: the inhibitor counts only on such a surface.
    constexpr int kSide = 64;
    // Four bytes for each XRGB8888 pixel: 64 * 64 * 4 = 16384 bytes, with rows of 64 * 4 = 256
    // bytes.
    const int size = kSide * kSide * 4;
    // An anonymous file whose descriptor can be passed to the compositor. It starts out empty, so
    // ftruncate must give it its size before it is mapped and made into a pool.
    const int memory = memfd_create("inhibitor", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, size) != 0) Fail("no shared memory");
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    std::memset(pixels, 0x80, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, memory, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kSide * 4, WL_SHM_FORMAT_XRGB8888);
    // Attach and damage only set pending state; the commit applies both together and maps the
    // window.
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, kSide, kSide);
    wl_surface_commit(surface_);
    wl_display_roundtrip(display_);
  }
  void Hold() override {
    // The inhibitor belongs to surface_, which is why the constructor has to map a window before
    // main can call Hold.
    inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibitManager_, surface_);
    wl_surface_commit(surface_);
    wl_display_roundtrip(display_);
  }
  void Release() override {
    // Destroying the object is itself the release request; the roundtrip below waits until the
    // compositor has handled it.
    zwp_idle_inhibitor_v1_destroy(inhibitor_);
    inhibitor_ = nullptr;
    wl_display_roundtrip(display_);
  }
  // Lets main wake for compositor events while it waits for commands, so that pings are answered
  // for as long as the window stays open.
  [[nodiscard]] int Descriptor() const override { return wl_display_get_fd(display_); }
  void Tick() override {
    // wl_display_dispatch blocks when nothing has arrived. main calls this only when the
    // descriptor is readable, as WaitMs stays at -1 for this holder.
    if (wl_display_dispatch(display_) < 0) Fail("the compositor went away");
    // A pong written by Ping during the dispatch is only buffered, and would stay unsent while
    // main sleeps in poll.
    wl_display_flush(display_);
  }

 private:
  // Runs once for each global the compositor announces, binds the four needed here by interface
  // name and passes over the rest. The last argument of each bind is the version asked for, which
  // must not be above the announced one.
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    auto* self = static_cast<WaylandHolder*>(data);
    const std::string_view named(interface);
    if (named == wl_compositor_interface.name) {
      self->compositor_ =
          static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (named == wl_shm_interface.name) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (named == xdg_wm_base_interface.name) {
      self->wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
      xdg_wm_base_add_listener(self->wmBase_, &kWmBase, self);
    } else if (named == zwp_idle_inhibit_manager_v1_interface.name) {
      self->inhibitManager_ = static_cast<zwp_idle_inhibit_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
  }
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
  // The acknowledgement has to precede the commit that attaches the buffer; the flag then lets the
  // constructor's loop go on to that step.
  static void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<WaylandHolder*>(data)->configured_ = true;
  }
  // libwayland keeps the pointer to a listener and doesn't copy the table, so these tables have
  // static storage and outlive the objects they serve.
  static constexpr wl_registry_listener kRegistry{&Global, &GlobalRemove};
  static constexpr xdg_wm_base_listener kWmBase{&Ping};
  static constexpr xdg_surface_listener kXdgSurface{&Configure};

  wl_display* display_;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  zwp_idle_inhibit_manager_v1* inhibitManager_ = nullptr;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  // Null until the first Hold and again after Release.
  zwp_idle_inhibitor_v1* inhibitor_ = nullptr;
  bool configured_ = false;
};

// A call on the session bus with its reply; the process fails on an error.
DBusMessage* Call(DBusConnection* bus, DBusMessage* call) {
  DBusError error;
  dbus_error_init(&error);
  // Waits up to 5000 ms. An error reply from the service also comes back as null with the error
  // filled in, so both cases end in Fail.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 5000, &error);
  // Call takes over the caller's reference to the message and drops it here; the reply it returns
  // is the caller's to unref.
  dbus_message_unref(call);
  if (reply == nullptr)
    Fail(std::string("the call failed: ") + (error.message != nullptr ? error.message : "?"));
  return reply;
}

class BusHolder : public Holder {
 public:
  explicit BusHolder(bool gnome) : gnome_(gnome) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is this holder's alone, so the destructor may close it; a shared one
    // must not be closed by its users.
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus_ == nullptr) Fail("no session bus");
    // Connections from dbus_bus_get_private end the process on a disconnect unless this is turned
    // off.
    dbus_connection_set_exit_on_disconnect(bus_, FALSE);
  }
  ~BusHolder() override {
    // libdbus requires a private connection to be closed before its last reference is dropped.
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
  }
  void Hold() override {
    const char* application = "vintrel-idle-inhibitor";
    const char* reason = "a test holds idleness off";
    DBusMessage* call;
    if (gnome_) {
      call = dbus_message_new_method_call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                          "org.gnome.SessionManager", "Inhibit");
      const dbus_uint32_t window = 0;
      const dbus_uint32_t idleFlag = 8;
      // The two services take different arguments: string, uint32, string, uint32 here, but only
      // two strings below. libdbus wants the address of each value, hence the named locals.
      dbus_message_append_args(call, DBUS_TYPE_STRING, &application, DBUS_TYPE_UINT32, &window,
                               DBUS_TYPE_STRING, &reason, DBUS_TYPE_UINT32, &idleFlag, DBUS_TYPE_INVALID);
    } else {
      call = dbus_message_new_method_call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", "Inhibit");
      dbus_message_append_args(call, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &reason,
                               DBUS_TYPE_INVALID);
    }
    DBusMessage* reply = Call(bus_, call);
    // The reply carries one uint32 that names this inhibition; Release must send the same number
    // back.
    dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
  }
  void Release() override {
    // D-Bus method names are case-sensitive, and the two services spell this one differently:
    // "Uninhibit" and "UnInhibit".
    DBusMessage* call =
        gnome_ ? dbus_message_new_method_call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                              "org.gnome.SessionManager", "Uninhibit")
               : dbus_message_new_method_call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                              "org.freedesktop.ScreenSaver", "UnInhibit");
    dbus_message_append_args(call, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID);
    dbus_message_unref(Call(bus_, call));
  }

 private:
  bool gnome_;
  DBusConnection* bus_;
  dbus_uint32_t cookie_ = 0;
};

// The constructors connect to their display or bus, so an unreachable one ends the process here,
// before "holding" is ever printed.
std::unique_ptr<Holder> HolderOf(std::string_view kind) {
  if (kind == "x11-suspend") return std::make_unique<X11Holder>(true);
  if (kind == "x11-reset") return std::make_unique<X11Holder>(false);
  if (kind == "wayland") return std::make_unique<WaylandHolder>();
  if (kind == "gnome-session") return std::make_unique<BusHolder>(true);
  if (kind == "freedesktop") return std::make_unique<BusHolder>(false);
  Fail("no kind " + std::string(kind));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    Fail("usage: vintrel-idle-inhibitor x11-suspend|x11-reset|wayland|gnome-session|freedesktop");
  const std::unique_ptr<Holder> holder = HolderOf(argv[1]);
  holder->Hold();
  // std::endl flushes, which matters when a test reads this through a pipe: without it the word
  // could stay in the buffer.
  std::cout << "holding" << std::endl;
  std::string line;
  while (true) {
    // poll skips an entry whose descriptor is -1 and leaves its revents at 0, so holders without a
    // descriptor need no special case.
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {holder->Descriptor(), POLLIN, 0}};
    const int ready = poll(watched, 2, holder->WaitMs());
    // A result of 0 is the timeout, which only a held x11-reset asks for; otherwise the holder's
    // own descriptor must be readable.
    if (ready == 0 || (watched[1].revents & POLLIN) != 0) {
      holder->Tick();
    }
    // A closed pipe may report POLLHUP without POLLIN. It has to reach getline too, whose failure
    // is what ends the program.
    if ((watched[0].revents & (POLLIN | POLLHUP)) == 0) {
      continue;
    }
    if (!std::getline(std::cin, line)) {
      return 0;
    }
    if (line == "release") {
      holder->Release();
      std::cout << "released" << std::endl;
    } else if (line == "hold") {
      holder->Hold();
      std::cout << "holding" << std::endl;
    }
  }
}
