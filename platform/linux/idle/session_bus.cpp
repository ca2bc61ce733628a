/*
 * Carries the watcher's D-Bus traffic over one private libdbus connection. The filter Arrived
 * parks a reference to each dispatched message in arrived_; Read then sorts that list, handing
 * signals and calls to served paths to its caller and answering other calls with an error. Call
 * blocks for its reply, and messages that come meanwhile stay in the library's queue, so Queued
 * has to be asked before a loop waits on the descriptor. A lost bus is noticed by ThrowIfGone and
 * becomes IdleWatchFailure, while an error reply to Call becomes BusCallFailed.
 */
#include "platform/linux/idle/session_bus.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/linux/idle/idle_source.h"

namespace vintrel::linux_backend::idle {
namespace {

// The longest that Call holds up the thread. A reply that takes longer counts as a failed call,
// not as a lost bus.
constexpr int kCallPatienceMs = 5000;

// Owns a libdbus error from init to free, so a throw in between doesn't leak its strings. The
// overloaded & lets it be passed to the C functions like a plain DBusError.
class BusError {
 public:
  BusError() { dbus_error_init(&error_); }
  ~BusError() { dbus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  DBusError* operator&() noexcept { return &error_; }
  [[nodiscard]] bool Set() const { return dbus_error_is_set(&error_) != 0; }
  [[nodiscard]] std::string Text() const {
    return std::string(error_.name != nullptr ? error_.name : "") + ": " +
           (error_.message != nullptr ? error_.message : "");
  }

 private:
  DBusError error_{};
};

// The library gives null for a header field that a message doesn't have; here that becomes an
// empty string.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The session bus's address, from the environment alone.
std::string SessionBusAddress() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0') {
    return named;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path is ignored, the same as an unset variable.
  if (runtime == nullptr || *runtime != '/') {
    return {};
  }
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status {};
  // Checking for the socket first makes a session without a bus an empty address, which Connect
  // answers with null instead of a connection failure. With /run/user/1000 and a socket there, the
  // result is unix:path=/run/user/1000/bus.
  if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
    return {};
  }
  return "unix:path=" + socket;
}

DBusHandlerResult Arrived(DBusConnection*, DBusMessage* message, void* data) {
  auto* arrived = static_cast<std::vector<BusMessage>*>(data);
  // Taken here, handled once the library is done reading.
  arrived->emplace_back(dbus_message_ref(message));
  // A method call is claimed here because libdbus would otherwise answer it with an unknown-method
  // error itself, before Read could hand it over. Signals are left open to the library's own
  // handling.
  return dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL ? DBUS_HANDLER_RESULT_NOT_YET_HANDLED
                                                                    : DBUS_HANDLER_RESULT_HANDLED;
}

// The type check has to come before the read: dbus_message_iter_get_basic writes as many bytes as
// the argument's type has, so Number must be the C type that belongs to kType.
template <typename Number, int kType>
std::optional<Number> FirstOf(DBusMessage* message) {
  DBusMessageIter arguments;
  if (dbus_message_iter_init(message, &arguments) == 0 ||
      dbus_message_iter_get_arg_type(&arguments) != kType) {
    return std::nullopt;
  }
  Number value{};
  dbus_message_iter_get_basic(&arguments, &value);
  return value;
}

// The iterator must already stand on the variant. A variant of another type, even a signed number,
// gives nothing rather than a converted value.
std::optional<std::uint32_t> Uint32In(DBusMessageIter* variant) {
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) {
    return std::nullopt;
  }
  DBusMessageIter inner;
  dbus_message_iter_recurse(variant, &inner);
  if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_UINT32) {
    return std::nullopt;
  }
  dbus_uint32_t value = 0;
  dbus_message_iter_get_basic(&inner, &value);
  return value;
}

}  // namespace

void BusMessage::Unref::operator()(DBusMessage* message) const noexcept { dbus_message_unref(message); }

BusMessage BusMessage::MethodCall(const char* destination, const char* path, const char* interface,
                                  const char* method) {
  // Null here means that memory ran out, provided the names are valid D-Bus names, which the
  // library requires.
  DBusMessage* call = dbus_message_new_method_call(destination, path, interface, method);
  if (call == nullptr) {
    throw std::bad_alloc();
  }
  return BusMessage(call);
}

BusMessage& BusMessage::AppendString(const std::string& text) {
  const char* data = text.c_str();
  // The library takes the address of each value, for a string the address of the pointer, and
  // reads its argument list up to DBUS_TYPE_INVALID.
  dbus_message_append_args(Get(), DBUS_TYPE_STRING, &data, DBUS_TYPE_INVALID);
  return *this;
}

BusMessage& BusMessage::AppendUint32(std::uint32_t number) {
  const dbus_uint32_t value = number;
  dbus_message_append_args(Get(), DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID);
  return *this;
}

BusMessage& BusMessage::AppendUint64(std::uint64_t number) {
  const dbus_uint64_t value = number;
  dbus_message_append_args(Get(), DBUS_TYPE_UINT64, &value, DBUS_TYPE_INVALID);
  return *this;
}

bool BusMessage::IsSignal(const char* interface, const char* member) const {
  return dbus_message_is_signal(Get(), interface, member) != 0;
}

bool BusMessage::IsMethodCall(const char* interface, const char* member) const {
  return dbus_message_is_method_call(Get(), interface, member) != 0;
}

bool BusMessage::IsMethodCall() const {
  return dbus_message_get_type(Get()) == DBUS_MESSAGE_TYPE_METHOD_CALL;
}

std::string BusMessage::Path() const { return Text(dbus_message_get_path(Get())); }
std::string BusMessage::Sender() const { return Text(dbus_message_get_sender(Get())); }
std::string BusMessage::Interface() const { return Text(dbus_message_get_interface(Get())); }
std::string BusMessage::Member() const { return Text(dbus_message_get_member(Get())); }

std::optional<std::uint32_t> BusMessage::FirstUint32() const {
  return FirstOf<dbus_uint32_t, DBUS_TYPE_UINT32>(Get());
}

std::optional<std::string> BusMessage::FirstString() const {
  const std::vector<std::string> first = Strings(1);
  return first.empty() ? std::nullopt : std::optional<std::string>(first.front());
}

// Stops at the first argument that isn't a string, so string, number, string with a count of 3
// gives one entry. Callers compare the size with the count they asked for. The count is tested
// after an entry is added, so it should be at least 1.
std::vector<std::string> BusMessage::Strings(std::size_t count) const {
  std::vector<std::string> strings;
  DBusMessageIter arguments;
  if (dbus_message_iter_init(Get(), &arguments) == 0) {
    return strings;
  }
  do {
    if (dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_STRING) {
      break;
    }
    const char* text = nullptr;
    dbus_message_iter_get_basic(&arguments, &text);
    strings.emplace_back(Text(text));
  } while (strings.size() < count && dbus_message_iter_next(&arguments) != 0);
  return strings;
}

std::optional<std::uint32_t> BusMessage::VariantUint32() const {
  DBusMessageIter arguments;
  if (dbus_message_iter_init(Get(), &arguments) == 0) {
    return std::nullopt;
  }
  return Uint32In(&arguments);
}

// PropertiesChanged carries the interface's name, a dictionary of changed properties and a list of
// invalidated names. This steps over the first and searches the second: an entry InhibitedActions
// with the unsigned value 8 gives 8. A property that is missing or of another type gives nothing.
std::optional<std::uint32_t> BusMessage::ChangedUint32(const char* property) const {
  DBusMessageIter arguments;
  if (dbus_message_iter_init(Get(), &arguments) == 0 || dbus_message_iter_next(&arguments) == 0 ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return std::nullopt;
  }
  DBusMessageIter entries;
  dbus_message_iter_recurse(&arguments, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&entries, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) {
      continue;
    }
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    if (Text(name) == property && dbus_message_iter_next(&entry) != 0) {
      return Uint32In(&entry);
    }
  }
  return std::nullopt;
}

// Steps over two arguments to the list of names whose values changed without being sent. For those
// the caller has to ask for the value itself.
bool BusMessage::Invalidated(const char* property) const {
  DBusMessageIter arguments;
  if (dbus_message_iter_init(Get(), &arguments) == 0 || dbus_message_iter_next(&arguments) == 0 ||
      dbus_message_iter_next(&arguments) == 0 ||
      dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY) {
    return false;
  }
  DBusMessageIter names;
  dbus_message_iter_recurse(&arguments, &names);
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&names, &name);
    if (Text(name) == property) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<SessionBus> SessionBus::Connect() {
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    return nullptr;
  }
  BusError error;
  // A private connection isn't shared with other libdbus users in the process, so this class may
  // close it, and must do so before dropping the last reference.
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  if (connection == nullptr) {
    throw IdleWatchFailure(kStatusSessionLost,
                           "can't reach the session bus (" + address + "): " + error.Text());
  }
  // The library's default on losing the bus is to end the process.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // Registering is the greeting the bus requires before other traffic, and it gives the connection
  // its unique name.
  if (dbus_bus_register(connection, &error) == 0) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    throw IdleWatchFailure(kStatusSessionLost, "the session bus (" + address + ") refused: " + error.Text());
  }
  return std::unique_ptr<SessionBus>(new SessionBus(connection));
}

SessionBus::SessionBus(DBusConnection* connection) : connection_(connection) {
  // The filter keeps the address of arrived_, so the object must stay where it was made; it can't
  // be copied and lives behind a unique_ptr.
  dbus_connection_add_filter(connection_, &Arrived, &arrived_, nullptr);
}

SessionBus::~SessionBus() {
  // Removal needs the same function and data pointer as the registration, and comes first so that
  // nothing is delivered into a list about to be destroyed.
  dbus_connection_remove_filter(connection_, &Arrived, &arrived_);
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

int SessionBus::Descriptor() const {
  // Stays -1 if the library has no descriptor to give.
  int descriptor = -1;
  dbus_connection_get_unix_fd(connection_, &descriptor);
  return descriptor;
}

std::string SessionBus::UniqueName() const { return Text(dbus_bus_get_unique_name(connection_)); }

// With the library's exit on disconnect turned off, a lost bus shows only when asked for, so the
// methods that read or block check it here.
void SessionBus::ThrowIfGone() const {
  if (dbus_connection_get_is_connected(connection_) == 0) {
    throw IdleWatchFailure(kStatusSessionLost, "the session bus went away");
  }
}

void SessionBus::Flush() {
  ThrowIfGone();
  dbus_connection_flush(connection_);
}

// Covers both places where a message can wait unseen by poll: parked by the filter, or read from
// the socket by a blocking call and not yet dispatched.
bool SessionBus::Queued() const {
  return !arrived_.empty() || dbus_connection_get_dispatch_status(connection_) == DBUS_DISPATCH_DATA_REMAINS;
}

std::vector<BusMessage> SessionBus::Read() {
  // The timeout of 0 keeps this from blocking. Each dispatch handles one message at most, hence
  // the loop until none remain.
  dbus_connection_read_write(connection_, 0);
  while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  ThrowIfGone();
  std::vector<BusMessage> wanted;
  for (BusMessage& message : arrived_) {
    const int type = dbus_message_get_type(message.Get());
    // Replies and errors that reach this list match neither branch and are dropped with the clear
    // below.
    if (type == DBUS_MESSAGE_TYPE_SIGNAL) {
      wanted.push_back(std::move(message));
    } else if (type == DBUS_MESSAGE_TYPE_METHOD_CALL) {
      if (std::find(served_.begin(), served_.end(), message.Path()) != served_.end()) {
        wanted.push_back(std::move(message));
      } else {
        // Arrived has claimed this call from the library, so without an answer here the caller
        // would wait until its own timeout.
        ReplyError(message, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
      }
    }
  }
  arrived_.clear();
  return wanted;
}

BusMessage SessionBus::Call(const BusMessage& call) {
  BusError error;
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(connection_, call.Get(), kCallPatienceMs, &error);
  // Checked before the reply, so that a disconnect is reported as the lost bus and not as a call
  // that failed.
  ThrowIfGone();
  if (reply == nullptr) {
    throw BusCallFailed(error.Text());
  }
  return BusMessage(reply);
}

void SessionBus::Send(const BusMessage& message) {
  // Doesn't wait for delivery; Flush does the waiting. The null says that the message's serial
  // isn't wanted.
  dbus_connection_send(connection_, message.Get(), nullptr);
}

void SessionBus::Reply(const BusMessage& call, std::optional<std::uint32_t> number) {
  BusMessage reply(dbus_message_new_method_return(call.Get()));
  if (number) {
    reply.AppendUint32(*number);
  }
  Send(reply);
}

void SessionBus::ReplyError(const BusMessage& call, const char* name, const std::string& text) {
  // The caller marked the message as expecting no reply.
  if (dbus_message_get_no_reply(call.Get()) != 0) {
    return;
  }
  Send(BusMessage(dbus_message_new_error(call.Get(), name, text.c_str())));
}

void SessionBus::AddMatch(const std::string& rule) {
  BusError error;
  // Passing an error makes the library wait for the bus's answer, so a refused rule is known here.
  dbus_bus_add_match(connection_, rule.c_str(), &error);
  ThrowIfGone();
  if (error.Set()) {
    throw BusCallFailed(error.Text());
  }
}

void SessionBus::RemoveMatch(const std::string& rule) {
  // No reply waited for: the rule goes with the connection anyway.
  dbus_bus_remove_match(connection_, rule.c_str(), nullptr);
}

std::string SessionBus::OwnerChangesOf(std::string_view name) {
  // The signal's first argument is the name concerned, so with arg0 the bus leaves out the changes
  // of other names.
  return "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='"
         "NameOwnerChanged',"
         "arg0='" +
         std::string(name) + "'";
}

std::optional<std::string> SessionBus::OwnerOf(const char* name) {
  BusMessage call = BusMessage::MethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "GetNameOwner");
  call.AppendString(name);
  // The reply holds the owner's unique name, such as :1.42. Any failed call reads as no owner, a
  // timeout included; only a lost bus still throws.
  try {
    return Call(call).FirstString();
  } catch (const BusCallFailed&) {
    return std::nullopt;  // NameHasNoOwner
  }
}

bool SessionBus::TakeNameIfFree(const char* name) {
  BusError error;
  // Without queueing, a name that is taken stays refused instead of arriving later unasked. A
  // later service that asks to replace the owner gets the name, and this connection then receives
  // NameLost.
  const int result = dbus_bus_request_name(
      connection_, name, DBUS_NAME_FLAG_DO_NOT_QUEUE | DBUS_NAME_FLAG_ALLOW_REPLACEMENT, &error);
  ThrowIfGone();
  return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
}

void SessionBus::Serve(std::string path) { served_.push_back(std::move(path)); }

// The arguments are the name, its old owner and its new one. A name passing from :1.5 to nobody
// gives an empty string, which callers must tell apart from nothing, the answer for unrelated
// messages. The bus fills in the sender, so a signal of the same name from another client doesn't
// match.
std::optional<std::string> NewOwnerOf(const BusMessage& message, std::string_view name) {
  if (!message.IsSignal("org.freedesktop.DBus", "NameOwnerChanged") ||
      message.Sender() != "org.freedesktop.DBus") {
    return std::nullopt;
  }
  const std::vector<std::string> names = message.Strings(3);
  if (names.size() != 3 || names[0] != name) {
    return std::nullopt;
  }
  return names[2];
}

}  // namespace vintrel::linux_backend::idle
