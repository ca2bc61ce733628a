#pragma once
// The toolkit that shows the setup dialog: GTK. A saver run never opens a
// dialog, so the program does not link GTK; the toolkit lives in a module
// beside the program (dialog_module.cpp), loaded the first time a dialog
// opens, and a saver run maps none of GTK's libraries.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms.h"
#include "platform/linux/box/message_box_request.h"
#include "platform/native_form.h"

namespace vintrel::linux_backend {

struct DialogToolkit {
  // kDialogModuleMark of the build that made it: always the first member.
  const char* mark;
  // The dialog of a form's description, hidden; raises 68 "Device
  // unavailable" when there is no display. iconFile is a PNG of the icon.
  std::unique_ptr<NativeForm> (*CreateDialog)(const FormDescription& description, NativeFormEvents events,
                                              const std::filesystem::path& iconFile);
  // Handles the toolkit's events, waiting for one if none is there.
  void (*RunIteration)();
  // Handles the toolkit's waiting events without waiting for more.
  void (*RunWaitingEvents)();
  // A modal message box where there is no X11 one (on Wayland): the same
  // request and answers as ShowX11MessageBox's, Enter, Escape and space
  // answering it.
  MessageBoxAnswer (*ShowMessageBox)(const MessageBoxRequest& request);
};

// The module's file, beside the program, the C function it exports, which
// gives the toolkit, and the mark of this build's module: the interface's
// revision (raised when DialogToolkit or what it takes changes) and the
// compiler.
inline constexpr const char* kDialogModuleFile = "vintrel-dialogs.so";
inline constexpr const char* kDialogModuleEntry = "vintrel_dialog_toolkit";
inline constexpr const char* kDialogModuleMark = "Dialogs 1, C++ " __VERSION__;

// Where the runtime gets the toolkit from, asked once, when the first
// dialog opens.
using DialogToolkitSource = std::function<const DialogToolkit&()>;

// The module in `folder`, loaded on first use and kept for the life of the
// process (GTK can't be unloaded). Raises 68 "Device unavailable", naming the
// file and the reason, when it can't be loaded.
DialogToolkitSource DialogModuleIn(std::filesystem::path folder);

}  // namespace vintrel::linux_backend
