/*
 * Points the environment of the whole process at a fresh folder, so that code looking up its
 * settings there reads and writes nothing of the user's. The sandbox must therefore exist before
 * that code reads the variables, and two at once would compete for them. ReadBytes and WriteBytes
 * let a test inspect or prepare files under it.
 */
#pragma once
// A throw-away home for one test: its own XDG_CONFIG_HOME and HOME under a
// fresh temporary folder, removed again afterwards.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vintrel::test_support {

class SettingsSandbox {
 public:
  SettingsSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vintrel-settings-XXXXXX").string();
    // Throws before the environment is touched, so a failure leaves both variables as they were.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    root_ = pattern;
    // Only home is made; the config folder stays absent, as on a first start, until something
    // creates it.
    std::filesystem::create_directories(root_ / "home");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;
  ~SettingsSandbox() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      // Must come before the increment, which opens this folder to go down into it.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& Root() const { return root_; }
  [[nodiscard]] std::filesystem::path ConfigHome() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes can be read back at
  // once.
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace vintrel::test_support
