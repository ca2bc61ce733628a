#pragma once
// Where the running program lives and how it was started, in the runtime's
// terms: the folder (no trailing separator, except for the root), the base
// name without extension, and the command-line text after the program's name.

#include <filesystem>
#include <string>

namespace vintrel::linux_backend {

struct ExecutableLocation {
  std::string Folder;    // "/opt/vintrel"; "/" for a program in the root
  std::string BaseName;  // "vintrel" for "/opt/vintrel/vintrel" or ".../vintrel.bin"
};

ExecutableLocation LocationOf(const std::filesystem::path& executable);

// The running program, from /proc/self/exe; argv0 is the fallback when that
// link cannot be read.
ExecutableLocation LocationOfThisProgram(const char* argv0);

// argv[1..] joined by single blanks.
std::string CommandLineFrom(int argc, const char* const* argv);

// A path the program builds may use '\' as its separator.
std::string ToNativePath(std::string_view programPath);

}  // namespace vintrel::linux_backend
