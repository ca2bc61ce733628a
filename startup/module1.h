#pragma once
// The start-up module: reads the first two characters of the command line
// and opens the saver, the setup dialog, or nothing.

#include "platform/runtime.h"
#include "saver/frm_main.h"
#include "setup/frm_configure.h"

namespace vintrel {

class Module1 {
 public:
  explicit Module1(Runtime& runtime);

  void Main();

  // The program's two windows, one object each for the life of the process.
  frmMain& MainForm() { return mainForm_; }
  frmConfigure& ConfigureForm() { return configureForm_; }

 private:
  Runtime& runtime_;
  frmMain mainForm_;
  frmConfigure configureForm_;
};

}  // namespace vintrel
