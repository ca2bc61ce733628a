#pragma once
// A module the program loads from beside itself when a part of it is first
// needed (the setup dialog's toolkit, the X11 display path), so that a run
// that never needs that part maps none of its libraries. A module is kept
// for the life of the process: the toolkits it holds can't be unloaded.

#include <filesystem>
#include <string_view>

namespace vintrel::linux_backend {

// How messages name a module: "can't load <loading> ...", "... is no <kind>".
struct ModuleNames {
  std::string_view loading;
  std::string_view kind;
};

// Whose the libraries a module brings are, for the process's symbol lookups.
enum class ModuleScope {
  Own,      // the module's alone
  Program,  // the program's, as if it linked them: a preloaded library that
            // wraps one of their functions finds the real one after it
};

// The address of `entry`, a C function of the module `file`. Raises 68
// "Device unavailable", naming the file and the reason, when the module
// can't be loaded or has no such function.
void* EntryOfModule(const std::filesystem::path& file, const char* entry, const ModuleNames& names,
                    ModuleScope scope);

}  // namespace vintrel::linux_backend
