// Input for a headless GNOME Shell, which has no input devices: a remote
// desktop session of Mutter's (org.gnome.Mutter.RemoteDesktop on the
// session bus), held as long as this runs.
//   vintrel-gnome-input
// prints "ready" once the session has started and its pointer and keyboard
// exist, then reads commands from standard input, answering "ok" to each:
//   motion DX DY    the pointer moves by DX, DY
//   key CODE        the key of evdev code CODE is pressed and let go

#include <dbus/dbus.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "vintrel-gnome-input: " << why << '\n';
  std::exit(1);
}

DBusConnection* gBus = nullptr;  // NOLINT: the one connection of this small tool

DBusMessage* Call(DBusMessage* call) {
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(gBus, call, 5000, &error);
  dbus_message_unref(call);
  if (reply == nullptr)
    Fail(std::string("the call failed: ") + (error.message != nullptr ? error.message : "?"));
  return reply;
}

DBusMessage* SessionCall(const std::string& session, const char* method) {
  return dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", session.c_str(),
                                      "org.gnome.Mutter.RemoteDesktop.Session", method);
}

void Motion(const std::string& session, double dx, double dy) {
  DBusMessage* call = SessionCall(session, "NotifyPointerMotionRelative");
  dbus_message_append_args(call, DBUS_TYPE_DOUBLE, &dx, DBUS_TYPE_DOUBLE, &dy, DBUS_TYPE_INVALID);
  dbus_message_unref(Call(call));
}

void Key(const std::string& session, dbus_uint32_t code) {
  for (const dbus_bool_t pressed : {TRUE, FALSE}) {
    DBusMessage* call = SessionCall(session, "NotifyKeyboardKeycode");
    dbus_message_append_args(call, DBUS_TYPE_UINT32, &code, DBUS_TYPE_BOOLEAN, &pressed, DBUS_TYPE_INVALID);
    dbus_message_unref(Call(call));
  }
}

}  // namespace

int main() {
  DBusError error;
  dbus_error_init(&error);
  gBus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (gBus == nullptr) Fail("no session bus");
  DBusMessage* created =
      Call(dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                        "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
  const char* path = nullptr;
  dbus_message_get_args(created, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
  const std::string session = path != nullptr ? path : "";
  dbus_message_unref(created);
  dbus_message_unref(Call(SessionCall(session, "Start")));
  // The session's virtual pointer and keyboard appear with their first
  // event, which no client sees as input; made now, as a desktop's devices
  // are there before any test starts. Left shift: it types nothing.
  constexpr dbus_uint32_t kLeftShift = 42;
  Motion(session, 0, 1);
  Key(session, kLeftShift);
  std::cout << "ready" << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "motion") {
      double dx = 0;
      double dy = 0;
      words >> dx >> dy;
      Motion(session, dx, dy);
    } else if (command == "key") {
      dbus_uint32_t code = 0;
      words >> code;
      Key(session, code);
    } else {
      Fail("no command " + command);
    }
    std::cout << "ok" << std::endl;
  }
  dbus_message_unref(Call(SessionCall(session, "Stop")));
  return 0;
}
