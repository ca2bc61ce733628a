#pragma once
// The setup dialog on GTK 3, built from a form's description.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/forms.h"
#include "platform/linux/native_form.h"

namespace vintrel::linux_backend {

// Creates the dialog, hidden, from the description (initialises GTK on first
// use). iconFile is a PNG of the application icon.
std::unique_ptr<NativeForm> CreateGtkDialog(const FormDescription& description, NativeFormEvents events,
                                            const std::filesystem::path& iconFile);

// Runs GTK's main loop while keepRunning() holds; rethrows what a callback
// stored.
void RunGtkLoop(const std::function<bool()>& keepRunning);

}  // namespace vintrel::linux_backend
