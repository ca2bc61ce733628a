#pragma once
// Owning handles for the GLib objects this backend uses, so that every exit
// path, throwing ones included, gives them back.

#include <glib.h>

#include <memory>
#include <string>

namespace vintrel::linux_backend {

struct GFreeDeleter {
  void operator()(void* memory) const noexcept { g_free(memory); }
};
using OwnedChars = std::unique_ptr<gchar, GFreeDeleter>;

struct KeyFileDeleter {
  void operator()(GKeyFile* keyFile) const noexcept { g_key_file_unref(keyFile); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// A GError out-parameter that frees itself.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;
  ~GErrorSlot() { g_clear_error(&error_); }

  GError** Out() noexcept {
    g_clear_error(&error_);
    return &error_;
  }
  [[nodiscard]] const GError* Get() const noexcept { return error_; }
  [[nodiscard]] std::string Message() const { return error_ != nullptr ? error_->message : "unknown reason"; }

 private:
  GError* error_ = nullptr;
};

}  // namespace vintrel::linux_backend
