#pragma once
// The error model: a failing platform call throws an Error carrying a number
// and a description. Ending the process throws ProcessEnd, which is not an
// Error, so no handler or resume-next guard can swallow it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace vintrel {

class Error : public std::runtime_error {
 public:
  Error(std::int32_t number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}

  [[nodiscard]] std::int32_t Number() const noexcept { return number_; }
  [[nodiscard]] const std::string& Description() const noexcept { return description_; }

 private:
  std::int32_t number_;
  std::string description_;
};

// Runtime error numbers the portable layer raises itself.
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
inline constexpr std::int32_t kErrTypeMismatch = 13;

// Thrown by Runtime::End. Deliberately unrelated to std::exception.
struct ProcessEnd {
  int exitCode = 0;
};

// Resume-next: run one statement; if it raises an Error, pass over it.
template <typename Statement>
void ResumeNext(Statement&& statement) {
  try {
    std::forward<Statement>(statement)();
  } catch (const Error&) {
    // The failing statement is passed over; the caller goes on.
  }
}

}  // namespace vintrel
