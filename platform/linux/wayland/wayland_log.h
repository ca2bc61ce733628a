#pragma once
// What libwayland says of a failure. It writes its own lines to standard
// error; while a connection is tried they are kept instead, so that the
// saver says why in its one message, with libwayland's words in it.

#include <string>

namespace vintrel::linux_backend::wayland {

class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // From then on, libwayland's lines go to standard error again.
  ~LogCapture();

  // The last line kept, without its "error: " and its line end; empty if
  // libwayland said nothing.
  [[nodiscard]] std::string Last() const;
};

}  // namespace vintrel::linux_backend::wayland
