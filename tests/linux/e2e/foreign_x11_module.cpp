// A module of the X11 path's name and entry, as another build would make
// it: the program must refuse it before using anything it gives.

#include "platform/linux/x11/x11_path_module.h"

namespace {

constexpr vintrel::linux_backend::X11PathEntry kForeign{"X11 path 0, another build", nullptr, nullptr};

}  // namespace

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::X11PathEntry* vintrel_x11_path() {
  return &kForeign;
}
