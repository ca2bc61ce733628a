#pragma once
// The error model: a failing platform call throws an Error carrying a number
// and a description. Ending the process throws ProcessEnd, which is not an
// Error, so no handler or resume-next guard can swallow it.
//
// The forms-and-runtime layer raises its own failures under the runtime's
// error numbers below, the same on every backend; the DirectX side raises
// failure statuses (negative numbers, platform/directx.h).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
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

// --- The runtime's error numbers ----------------------------------------------
// Every number the layer raises, with its text (RuntimeErrorText).

// A name or value the call can't take: a settings name or value the store
// can't hold.
inline constexpr std::int32_t kErrInvalidProcedureCall = 5;
// A text or number too large for the 16-bit result of a conversion.
inline constexpr std::int32_t kErrOverflow = 6;
// Memory for a large piece could not be had where no DirectX status says
// so (a texture loader's memory is E_OUTOFMEMORY, platform/directx.h).
inline constexpr std::int32_t kErrOutOfMemory = 7;
// An index outside a bounded array's bounds, or bounds the wrong way round.
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
// Text that is no number where a number is converted.
inline constexpr std::int32_t kErrTypeMismatch = 13;
// A window can't be opened or changed: no display, or the system refused.
inline constexpr std::int32_t kErrDeviceUnavailable = 68;
// The settings store can't be read or written.
inline constexpr std::int32_t kErrPathFileAccess = 75;
// A form's controls asked for while the form is not loaded.
inline constexpr std::int32_t kErrObjectWasUnloaded = 364;
// A control the form does not have.
inline constexpr std::int32_t kErrControlNotFound = 730;

// The runtime's text for one of the numbers above ("Overflow"); an empty
// text for any other number.
[[nodiscard]] constexpr std::string_view RuntimeErrorText(std::int32_t number) noexcept {
  switch (number) {
    case kErrInvalidProcedureCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrOutOfMemory: return "Out of memory";
    case kErrSubscriptOutOfRange: return "Subscript out of range";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrDeviceUnavailable: return "Device unavailable";
    case kErrPathFileAccess: return "Path/File access error";
    case kErrObjectWasUnloaded: return "Object was unloaded";
    case kErrControlNotFound: return "Control not found";
    default: return {};
  }
}

// An Error of the runtime: its text, then ": " and what went wrong where
// there is more to say ("Path/File access error: can't write ...").
[[nodiscard]] inline Error RuntimeError(std::int32_t number, std::string_view detail = {}) {
  std::string description(RuntimeErrorText(number));
  if (!detail.empty()) {
    description += ": ";
    description += detail;
  }
  return Error(number, std::move(description));
}

// Thrown by Runtime::End. Deliberately unrelated to std::exception.
struct ProcessEnd {
  int exitCode = 0;
};

// An error an event procedure leaves to the forms-and-runtime layer's own
// handling (its message, then the end of the program) even where the code
// that raised the event passes over failures: deliberately no Error, so
// that no resume-next guard or handler of the program takes it.
struct UnhandledError {
  Error error;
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
