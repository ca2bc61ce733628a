#pragma once
// A growable array with inclusive bounds, as the runtime layer provides it:
// sizing gives fresh zeroed records, an index outside the bounds raises
// error 9 "Subscript out of range".

#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace vintrel {

template <typename Record>
class BoundedArray {
 public:
  // Size afresh to lower..upper; every record starts zeroed. An upper bound
  // below the lower raises "Subscript out of range".
  void ReDim(std::int32_t lower, std::int32_t upper) {
    if (upper < lower) {
      RaiseSubscriptOutOfRange();
    }
    records_.assign(static_cast<std::size_t>(upper - lower) + 1U, Record{});
    lower_ = lower;
  }

  // Inline with the failure out of line: the snowfall indexes every flake
  // several times a frame.
  Record& operator()(std::int32_t index) { return records_.data()[Offset(index)]; }
  const Record& operator()(std::int32_t index) const { return records_.data()[Offset(index)]; }

  [[nodiscard]] bool IsSized() const noexcept { return !records_.empty(); }
  [[nodiscard]] std::int32_t LBound() const noexcept { return lower_; }
  [[nodiscard]] std::int32_t UBound() const noexcept {
    return lower_ + static_cast<std::int32_t>(records_.size()) - 1;
  }

 private:
  [[nodiscard]] std::size_t Offset(std::int32_t index) const {
    // One unsigned comparison covers both ends.
    const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(index) - lower_);
    if (offset >= records_.size()) [[unlikely]] {
      RaiseSubscriptOutOfRange();
    }
    return static_cast<std::size_t>(offset);
  }

  [[noreturn]] static void RaiseSubscriptOutOfRange() {
    throw RuntimeError(kErrSubscriptOutOfRange);
  }

  std::vector<Record> records_;
  std::int32_t lower_ = 0;
};

}  // namespace vintrel
