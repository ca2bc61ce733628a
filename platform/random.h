#pragma once
// The runtime's random sequence: uniform 32-bit floats in [0, 1), never
// seeded, so every run draws the same values. Every value is a multiple of
// 2^-24 and therefore exact as a float.
//
// The value at each position of the sequence is a hash of the position, so
// hot loops can draw several values at once: what they get is exactly what
// as many calls of Next would have given.

#include <bit>
#include <cstdint>
#include <functional>
#include <utility>

namespace vintrel {

// Four floats or four 32-bit words in one register (a GCC/Clang vector).
using Float4 = float __attribute__((vector_size(16)));
using Word4 = std::uint32_t __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

class RandomSequence {
 public:
  // Every run starts at position 0; tests may start elsewhere.
  explicit RandomSequence(std::uint64_t position = 0) : position_(position) {}

  // The next value of the sequence.
  float Next() {
    if (replacement_) [[unlikely]] {
      return replacement_();
    }
    return ValueAt(position_++);
  }

  // Tests replace the sequence with values of their own choosing.
  void Replace(std::function<float()> source) { replacement_ = std::move(source); }
  [[nodiscard]] bool IsReplaced() const { return static_cast<bool>(replacement_); }
  [[nodiscard]] std::uint64_t Position() const { return position_; }

  // For hot loops: draws the very same values as Next from a copy of the
  // position, which the compiler can keep in a register, and hands the
  // position back when it goes out of scope. Not for a replaced sequence.
  class Cursor {
   public:
    explicit Cursor(RandomSequence& sequence) : sequence_(sequence), position_(sequence.position_) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { sequence_.position_ = position_; }

    float Next() { return ValueAt(position_++); }

    // The next four values at once.
    Float4 NextFour() {
      const auto low = static_cast<std::uint32_t>(position_);
      if (low > 0xFFFFFFFCU) [[unlikely]] {  // the four would straddle a key change
        const float a = Next();
        const float b = Next();
        const float c = Next();
        const float d = Next();
        return Float4{a, b, c, d};
      }
      const std::uint32_t key = KeyAt(position_);
      position_ += 4;
      const Word4 lanes = Word4{low, low + 1U, low + 2U, low + 3U} ^ key;
      // 24-bit values: as signed words they convert in one instruction.
      const auto values = std::bit_cast<Int4>(Mix(lanes) >> 8U);
      return __builtin_convertvector(values, Float4) * 0x1.0p-24F;
    }

   private:
    RandomSequence& sequence_;
    std::uint64_t position_;
  };

 private:
  // A 32-bit avalanche hash (xor-shift-multiply): every input bit moves
  // about half the output bits. Written once for a word or four at a time.
  template <typename Word>
  static Word Mix(Word x) {
    x ^= x >> 16U;
    x *= 0x7FEB352DU;
    x ^= x >> 15U;
    x *= 0x846CA68BU;
    x ^= x >> 16U;
    return x;
  }
  // The high half of the position, mixed: it changes once every 2^32 draws.
  static std::uint32_t KeyAt(std::uint64_t position) {
    return Mix(static_cast<std::uint32_t>(position >> 32U) ^ kStart);
  }
  static float ValueAt(std::uint64_t position) {
    const std::uint32_t word = Mix(static_cast<std::uint32_t>(position) ^ KeyAt(position));
    return static_cast<float>(word >> 8U) * 0x1.0p-24F;
  }

  static constexpr std::uint32_t kStart = 0x56494E54U;  // fixed: never seeded
  std::uint64_t position_;
  std::function<float()> replacement_;
};

}  // namespace vintrel
