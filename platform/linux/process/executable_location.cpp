/*
 * Splits the program's path into folder and base name, and flattens its arguments and path
 * separators into plain strings.
 */
#include "platform/linux/process/executable_location.h"

#include <algorithm>
#include <system_error>

namespace vintrel::linux_backend {

ExecutableLocation LocationOf(const std::filesystem::path& executable) {
  // Works on the text alone: "/opt/x/../vintrel" becomes "/opt/vintrel" without a look at the
  // disk.
  const std::filesystem::path absolute = executable.lexically_normal();
  std::string folder = absolute.parent_path().string();
  // parent_path keeps the root's separator and drops every other trailing one.
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  // Only the last extension goes: "vintrel.1.bin" gives "vintrel.1".
  return ExecutableLocation{folder, absolute.stem().string()};
}

ExecutableLocation LocationOfThisProgram(const char* argv0) {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) {
    // A bare name is taken from the working directory; PATH isn't searched.
    executable = std::filesystem::absolute(argv0 != nullptr ? argv0 : "vintrel", error);
  }
  return LocationOf(executable);
}

std::string CommandLineFrom(int argc, const char* const* argv) {
  std::string command;
  for (int index = 1; index < argc; ++index) {
    if (index > 1) {
      command += ' ';
    }
    // Argument boundaries are lost: "a b" and "c" give "a b c".
    command += argv[index];
  }
  return command;
}

std::string ToNativePath(std::string_view programPath) {
  std::string path(programPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace vintrel::linux_backend
