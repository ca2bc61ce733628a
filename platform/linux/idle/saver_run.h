#pragma once
// One run of the saver the watcher shows: the program itself as a child,
// `vintrel /s`, exactly as a user or a launcher starts it. A process of its
// own because a saver run ends its process by design (its tear-down is the
// process's end), because a crash or a stuck run can't take the watcher
// with it, and because the watcher then holds nothing of a run (display
// connection, frame memory, modules) between runs. The child ends with the
// watcher even when the watcher is killed outright (SIGTERM on the
// parent's death).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/process/owned_fd.h"

namespace vintrel::linux_backend::idle {

class SaverRun {
 public:
  // Starts `program /s`. Throws IdleWatchFailure when no process can be
  // made or the program can't be started.
  explicit SaverRun(const std::filesystem::path& program);
  ~SaverRun();  // Stop, if it still runs
  SaverRun(const SaverRun&) = delete;
  SaverRun& operator=(const SaverRun&) = delete;

  // Readable once the run has ended.
  [[nodiscard]] int Descriptor() const noexcept { return ended_.Get(); }
  [[nodiscard]] pid_t Pid() const noexcept { return pid_; }

  // How the run ended, once it has (read with the descriptor readable):
  // empty for a normal end (status 0), else a line that says how.
  std::optional<std::string> Reap();
  // SIGTERM, then SIGKILL if it has not ended within `grace`; reaped.
  void Stop(std::chrono::milliseconds grace);

 private:
  pid_t pid_ = -1;
  OwnedFd ended_;  // a pidfd
  bool reaped_ = false;
};

}  // namespace vintrel::linux_backend::idle
