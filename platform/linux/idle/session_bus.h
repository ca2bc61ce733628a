#pragma once
// The session's message bus, through the reference client library (libdbus)
// on the watcher's one thread: its descriptor joins the watcher's loop, and
// what arrives is handed over as messages once read, outside the library's
// callbacks. GLib's GDBus is not used: it runs every connection on threads
// of its own, where the watcher keeps to one.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace vintrel::linux_backend::idle {

// One message, one reference.
class BusMessage {
 public:
  static BusMessage MethodCall(const char* destination, const char* path, const char* interface,
                               const char* method);
  explicit BusMessage(DBusMessage* adopted) noexcept : message_(adopted) {}

  BusMessage& AppendString(const std::string& text);
  BusMessage& AppendUint32(std::uint32_t number);
  BusMessage& AppendUint64(std::uint64_t number);

  [[nodiscard]] DBusMessage* Get() const noexcept { return message_.get(); }
  [[nodiscard]] bool IsSignal(const char* interface, const char* member) const;
  [[nodiscard]] bool IsMethodCall(const char* interface, const char* member) const;
  [[nodiscard]] bool IsMethodCall() const;
  [[nodiscard]] std::string Path() const;
  [[nodiscard]] std::string Sender() const;
  [[nodiscard]] std::string Interface() const;
  [[nodiscard]] std::string Member() const;

  // The first arguments, when they have these types; empty otherwise.
  [[nodiscard]] std::optional<std::uint32_t> FirstUint32() const;
  [[nodiscard]] std::optional<std::string> FirstString() const;
  [[nodiscard]] std::vector<std::string> Strings(std::size_t count) const;  // fewer when they aren't
  // The unsigned number held in the first argument's variant (a
  // Properties.Get reply).
  [[nodiscard]] std::optional<std::uint32_t> VariantUint32() const;
  // From a PropertiesChanged signal: the value of `property` among the
  // changed ones, and whether it is among the invalidated ones.
  [[nodiscard]] std::optional<std::uint32_t> ChangedUint32(const char* property) const;
  [[nodiscard]] bool Invalidated(const char* property) const;

 private:
  struct Unref {
    void operator()(DBusMessage* message) const noexcept;
  };
  std::unique_ptr<DBusMessage, Unref> message_;
};

class SessionBus {
 public:
  // The bus $DBUS_SESSION_BUS_ADDRESS names, else $XDG_RUNTIME_DIR/bus where
  // that socket exists; null when the session has none (nothing is
  // launched to make one). Throws IdleWatchFailure (3) when the named bus
  // can't be reached.
  static std::unique_ptr<SessionBus> Connect();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  [[nodiscard]] int Descriptor() const;
  [[nodiscard]] std::string UniqueName() const;
  // Sends what is queued.
  void Flush();
  // Whether messages were read but not yet handed over (while a call
  // waited for its reply): Read them before waiting on the descriptor.
  [[nodiscard]] bool Queued() const;
  // Reads what came; the signals matched and the calls to served paths.
  // Throws IdleWatchFailure (3) once the bus has gone.
  std::vector<BusMessage> Read();

  // A call and its reply, waiting at most a few seconds. Throws
  // IdleWatchFailure (3) when the bus went, BusCallFailed for an error reply.
  BusMessage Call(const BusMessage& call);
  void Send(const BusMessage& message);
  void Reply(const BusMessage& call, std::optional<std::uint32_t> number = std::nullopt);
  void ReplyError(const BusMessage& call, const char* name, const std::string& text);

  void AddMatch(const std::string& rule);
  void RemoveMatch(const std::string& rule);
  // NameOwnerChanged for this one name, as a match rule.
  static std::string OwnerChangesOf(std::string_view name);

  [[nodiscard]] std::optional<std::string> OwnerOf(const char* name);
  // True when the name is now this connection's: only where it has no
  // owner, and given up to whoever asks to replace it.
  bool TakeNameIfFree(const char* name);
  // Method calls to this object path are handed over by Read.
  void Serve(std::string path);

 private:
  explicit SessionBus(DBusConnection* connection);
  void ThrowIfGone() const;

  DBusConnection* connection_;
  std::vector<BusMessage> arrived_;
  std::vector<std::string> served_;
};

class BusCallFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// From a NameOwnerChanged signal of `name`: the new owner, empty when it
// has none now; nothing when the message is no such signal.
std::optional<std::string> NewOwnerOf(const BusMessage& message, std::string_view name);

}  // namespace vintrel::linux_backend::idle
