/*
 * Keeps the ordered list of calls and decides when a call should fail. Call writes the entry,
 * counts the call under its name without arguments, and then looks for a failure that Fail has
 * planned for that count.
 */
#include "platform/fake/call_log.h"

#include "platform/error.h"

namespace vintrel::fake {

void CallLog::Call(std::string_view object, std::string_view operation, std::string_view arguments) {
  std::string name = std::string(object) + "." + std::string(operation);
  entries_.push_back(arguments.empty() ? name : name + "(" + std::string(arguments) + ")");
  const int count = ++callCounts_[name];
  const auto failure = failures_.find(name);
  // The entry and the count are already stored, so a call that throws still shows in the log and
  // uses up its turn.
  if (failure != failures_.end() && count >= failure->second.firstCall &&
      (failure->second.lastCall == 0 || count <= failure->second.lastCall)) {
    throw Error(failure->second.status, failure->second.description);
  }
}

void CallLog::Note(std::string entry) { entries_.push_back(std::move(entry)); }

void CallLog::Fail(std::string_view call, std::int32_t status, std::string description, int nth, int times) {
  const auto found = callCounts_.find(call);
  const int made = found == callCounts_.end() ? 0 : found->second;
  // Turns are stored as absolute call numbers: after 2 calls, nth 1 and times 2 give calls 3 to 4.
  // A new plan for the same name replaces the old one.
  failures_[std::string(call)] =
      Failure{status, std::move(description), made + nth, times == 0 ? 0 : made + nth + times - 1};
}

std::vector<std::string> CallLog::Only(std::initializer_list<std::string_view> prefixes) const {
  std::vector<std::string> kept;
  for (const auto& entry : entries_) {
    for (const auto prefix : prefixes) {
      if (entry.starts_with(prefix)) {
        kept.push_back(entry);
        break;
      }
    }
  }
  return kept;
}

int CallLog::Count(std::string_view call) const {
  int count = 0;
  for (const auto& entry : entries_) {
    // The bracket check keeps a longer operation name that merely begins with this one from being
    // counted.
    if (entry == call || (entry.starts_with(call) && entry.size() > call.size() && entry[call.size()] == '(')) {
      ++count;
    }
  }
  return count;
}

}  // namespace vintrel::fake
