#include "startup/module1.h"

#include <string>

#include "platform/error.h"

namespace vintrel {

Module1::Module1(Runtime& runtime) : runtime_(runtime), mainForm_(runtime), configureForm_(runtime) {}

void Module1::Main() {
  // Nothing stops start-up: a failing statement is passed over.
  std::string switchText;
  ResumeNext([&] { switchText = runtime_.Command().substr(0, 2); });

  // Compared exactly, character by character, in this order.
  if (switchText == "/a") {
    // Nothing to open.
  } else if (switchText == "/c") {
    ResumeNext([this] { runtime_.Load(configureForm_); });
    ResumeNext([this] { runtime_.Show(configureForm_); });
  } else if (switchText == "/p") {
    // The saver window is not loaded here, so this opens nothing.
    ResumeNext([this] { runtime_.Unload(mainForm_); });
  } else {
    // "/s" and anything else: the saver run, which ends the process itself.
    ResumeNext([this] { runtime_.Load(mainForm_); });
    ResumeNext([this] { runtime_.Show(mainForm_); });
  }
}

}  // namespace vintrel
