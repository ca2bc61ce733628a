#pragma once
// The program's one entry. Each backend's main() creates its Runtime with
// VintrelProject() and hands it to RunVintrel, whose result is the exit code.

#include "platform/runtime.h"

namespace vintrel {

// The project's description: the title of every message box.
ProjectDescription VintrelProject();

// Runs Module1::Main, then the forms layer's loop while a window is loaded.
// Returns when the program ends: after the last window is unloaded, or when
// the process is ended (ProcessEnd unwinds to here). An error that no
// procedure handles ends the program after the layer's own message box.
int RunVintrel(Runtime& runtime);

class Module1;
// The same with the program's module made by the caller, who can then look
// at its windows (tests do).
int RunVintrel(Runtime& runtime, Module1& program);

}  // namespace vintrel
