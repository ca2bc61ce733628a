#pragma once
// The setup dialog on GTK 3, built from a form's description.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/forms.h"
#include "platform/native_form.h"

namespace vintrel::linux_backend {

// Creates the dialog, hidden, from the description (initialises GTK on first
// use; raises 68 "Device unavailable" when there is no display). iconFile is
// a PNG of the application icon.
std::unique_ptr<NativeForm> CreateGtkDialog(const FormDescription& description, NativeFormEvents events,
                                            const std::filesystem::path& iconFile);

// Handles GTK's events, waiting for one if none is there.
void RunGtkIteration();

// Handles the GTK events that are waiting, without waiting for more.
void RunWaitingGtkEvents();

// Runs GTK's main loop while keepRunning() holds.
void RunGtkLoop(const std::function<bool()>& keepRunning);

}  // namespace vintrel::linux_backend
