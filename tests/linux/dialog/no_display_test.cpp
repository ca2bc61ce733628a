// Without a display the dialog can't open: a clear error, not a crash.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/error.h"
#include "platform/linux/dialog/gtk_dialog.h"

namespace vintrel::linux_backend {
namespace {

TEST(GtkDialogWithoutDisplayTest, CreatingTheDialogRaisesAnErrorThatSaysWhy) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  FormDescription description;
  description.Caption = "Nowhere";
  for (int attempt = 0; attempt < 2; ++attempt) {  // a second try fails the same way
    try {
      static_cast<void>(CreateGtkDialog(description, {}, {}));
      ADD_FAILURE() << "a dialog without a display";
    } catch (const Error& error) {
      EXPECT_NE(error.Description().find("display"), std::string::npos) << error.Description();
    }
  }
}

}  // namespace
}  // namespace vintrel::linux_backend
