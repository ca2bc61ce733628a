#include "platform/linux/x11/owned_display.h"

namespace vintrel::linux_backend {

OwnedDisplay OpenOwnDisplay() { return OwnedDisplay(XOpenDisplay(nullptr)); }

}  // namespace vintrel::linux_backend
