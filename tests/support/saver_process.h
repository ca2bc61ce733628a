#pragma once
// The real vintrel executable as a child process: its own environment, its
// standard error in a file, waited for with deadlines.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vintrel::e2e {

class SaverProcess {
 public:
  // Starts `executable` with `arguments`; `environment` entries override
  // or add to this process's own, and the names in `unset` are left out.
  SaverProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, const std::filesystem::path& stderrFile,
               const std::vector<std::string>& unset = {});
  ~SaverProcess();  // kills it if it still runs
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  // The exit code once it has ended within `timeout`; nothing if it still
  // runs. A process killed by a signal gives 128 + the signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  [[nodiscard]] bool IsRunning();
  void Signal(int signalNumber) const;
  [[nodiscard]] pid_t Pid() const noexcept { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// Runs a shell command to its end; its exit status.
int RunCommand(const std::string& command);

}  // namespace vintrel::e2e
