#pragma once
// What a frame counter preloaded into the saver shares with the script that
// reads it: a record of counts in a file mapped into memory, named by an
// environment variable, so the script can read it at any moment at no cost
// to the saver.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace vintrel::bench {

// The record in the file `variable` names, mapped once; null when the
// variable is unset or the file can't be mapped.
template <class Counts>
Counts* MappedCounts(const char* variable) {
  static Counts* const counts = [variable]() -> Counts* {
    const char* path = std::getenv(variable);
    if (path == nullptr) return nullptr;
    const int file = open(path, O_RDWR | O_CREAT, 0600);
    if (file < 0) return nullptr;
    if (ftruncate(file, sizeof(Counts)) != 0) {
      close(file);
      return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    return memory == MAP_FAILED ? nullptr : static_cast<Counts*>(memory);
  }();
  return counts;
}

}  // namespace vintrel::bench
