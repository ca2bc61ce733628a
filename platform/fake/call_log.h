#pragma once
// The test backend's record of every platform call, in order, and the
// failures a test has asked for.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::fake {

class CallLog {
 public:
  // Records a call "<Object>.<Operation>(<arguments>)" and throws the failure
  // a test chose for "<Object>.<Operation>", if this is its turn.
  void Call(std::string_view object, std::string_view operation, std::string_view arguments = {});
  // Records an event that can't fail (releases, the end of the process).
  void Note(std::string entry);

  // Fail the nth call (1-based) of "<Object>.<Operation>" from now on, and the
  // `times` - 1 calls after it (times 0: every call from the nth on).
  void Fail(std::string_view call, std::int32_t status, std::string description, int nth = 1, int times = 1);

  [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
  // The entries that begin with one of the given prefixes, in order.
  [[nodiscard]] std::vector<std::string> Only(std::initializer_list<std::string_view> prefixes) const;
  [[nodiscard]] int Count(std::string_view call) const;
  void Clear() { entries_.clear(); }

 private:
  struct Failure {
    std::int32_t status;
    std::string description;
    int firstCall;
    int lastCall;  // 0: no last
  };
  std::vector<std::string> entries_;
  std::map<std::string, int, std::less<>> callCounts_;
  std::map<std::string, Failure, std::less<>> failures_;
};

}  // namespace vintrel::fake
