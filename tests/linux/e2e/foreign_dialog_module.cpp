// A module of the setup dialog's name and entry, as another build would make
// it: the program must refuse it before using anything it gives.

#include "platform/linux/dialog/dialog_toolkit.h"

namespace {

constexpr vintrel::linux_backend::DialogToolkit kForeign{"Dialogs 0, another build", nullptr, nullptr, nullptr,
                                                         nullptr};

}  // namespace

extern "C" [[gnu::visibility("default")]] const vintrel::linux_backend::DialogToolkit* vintrel_dialog_toolkit() {
  return &kForeign;
}
