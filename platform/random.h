#pragma once
// The runtime's random sequence: uniform 32-bit floats in [0, 1), never
// seeded, so every run draws the same values. Every value is a multiple of
// 2^-24 and therefore exact as a float.

#include <cstdint>
#include <functional>
#include <utility>

namespace vintrel {

class RandomSequence {
 public:
  // The next value of the sequence.
  float Next() {
    if (replacement_) [[unlikely]] {
      return replacement_();
    }
    // splitmix64 on a fixed start state; the top 24 bits give the value.
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    return static_cast<float>(z >> 40U) * 0x1.0p-24F;
  }

  // Tests replace the sequence with values of their own choosing.
  void Replace(std::function<float()> source) { replacement_ = std::move(source); }

 private:
  std::uint64_t state_ = kStartState;
  std::function<float()> replacement_;

  static constexpr std::uint64_t kStartState = 0x56494E5452454CULL;  // fixed: never seeded
};

}  // namespace vintrel
