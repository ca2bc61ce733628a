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
    return ValueAt(counter_++);
  }

  // Tests replace the sequence with values of their own choosing.
  void Replace(std::function<float()> source) { replacement_ = std::move(source); }
  [[nodiscard]] bool IsReplaced() const { return static_cast<bool>(replacement_); }

  // For hot loops: draws the very same values as Next, from a copy of the
  // position that the compiler can keep in a register, and hands the
  // position back when it goes out of scope. Not for a replaced sequence.
  class Cursor {
   public:
    explicit Cursor(RandomSequence& sequence) : sequence_(sequence), counter_(sequence.counter_) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { sequence_.counter_ = counter_; }
    float Next() { return ValueAt(counter_++); }

   private:
    RandomSequence& sequence_;
    std::uint64_t counter_;
  };

 private:
  // splitmix64 of the draw's position: the position is all the state, and
  // the mixing of one draw does not wait for the one before. The top 24 bits
  // give the value.
  static float ValueAt(std::uint64_t position) {
    std::uint64_t z = kStart + position * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    return static_cast<float>(z >> 40U) * 0x1.0p-24F;
  }

  static constexpr std::uint64_t kStart = 0x56494E5452454CULL;  // fixed: never seeded
  std::uint64_t counter_ = 1;
  std::function<float()> replacement_;
};

}  // namespace vintrel
