#pragma once
// A module the program loads from beside itself when a part of it is first
// needed (the setup dialog's toolkit, the X11 display path), so that a run
// that never needs that part maps none of its libraries. A module exports
// one C function giving its table, whose first member is the mark of the
// build that made it: program and module share C++ types, so a module of
// another build is refused before anything else of it is used. A module is
// kept for the life of the process: the toolkits it holds can't be unloaded.

#include <filesystem>
#include <string_view>

namespace vintrel::linux_backend {

// Whose the libraries a module brings are, for the process's symbol lookups.
enum class ModuleScope {
  Own,      // the module's alone
  Program,  // the program's, as if it linked them: a preloaded library that
            // wraps one of their functions finds the real one after it
};

// A module as this build knows it.
struct ModuleKind {
  const char* file;   // its file, beside the program
  const char* entry;  // the C function it exports
  const char* mark;   // this build's mark, which its table must begin with
  // How messages name it: "can't load <loading> ...", "... is no <kind>",
  // "... is the <kind> of another build".
  std::string_view loading;
  std::string_view kind;
  ModuleScope scope;
};

// The table of the module `kind` in `folder`. Raises 68 "Device
// unavailable", naming the file and the reason, when the module can't be
// loaded, has no such function, or is of another build.
template <typename Table>
const Table& LoadModule(const std::filesystem::path& folder, const ModuleKind& kind);

// The entry function's address; raises as LoadModule does.
void* EntryOfModule(const std::filesystem::path& file, const ModuleKind& kind);
// Raises 68 unless `mark` (the table's first member; null for no table) is
// this build's.
void RequireModuleMark(const std::filesystem::path& file, const ModuleKind& kind, const char* mark);

template <typename Table>
const Table& LoadModule(const std::filesystem::path& folder, const ModuleKind& kind) {
  const std::filesystem::path file = folder / kind.file;
  const auto entry = reinterpret_cast<const Table* (*)()>(EntryOfModule(file, kind));
  const Table* table = entry();
  // The mark is the first member whatever else a build changed.
  RequireModuleMark(file, kind, table != nullptr ? table->mark : nullptr);
  return *table;
}

}  // namespace vintrel::linux_backend
