#pragma once
// A small checking harness for the backend's own parts, run under Wine
// (GoogleTest has no mingw build here). Each group is one CTest test.

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::windows_checks {

class Checker {
 public:
  void Expect(bool condition, std::string_view what) {
    if (!condition) {
      ++failures_;
      std::cout << "  FAILED: " << what << "\n";
    }
  }

  template <typename Actual, typename Expected>
  void Equal(const Actual& actual, const Expected& expected, std::string_view what) {
    if (!(actual == expected)) {
      ++failures_;
      std::ostringstream message;
      message << "  FAILED: " << what << "\n    actual:   " << Show(actual) << "\n    expected: " << Show(expected);
      std::cout << message.str() << "\n";
    }
  }

  // Runs a step that must not throw; reports what it threw.
  template <typename Step>
  bool NoThrow(Step&& step, std::string_view what) {
    try {
      step();
      return true;
    } catch (const std::exception& error) {
      ++failures_;
      std::cout << "  FAILED: " << what << " threw: " << error.what() << "\n";
    } catch (...) {
      ++failures_;
      std::cout << "  FAILED: " << what << " threw something else\n";
    }
    return false;
  }

  [[nodiscard]] int Failures() const { return failures_; }

 private:
  template <typename Value>
  static std::string Show(const Value& value) {
    std::ostringstream text;
    if constexpr (std::is_same_v<Value, std::wstring>) {
      for (wchar_t c : value) {
        if (c >= 32 && c < 127) {
          text << static_cast<char>(c);
        } else {
          text << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
      }
      return "\"" + text.str() + "\"";
    } else if constexpr (std::is_convertible_v<Value, std::string_view>) {
      return "\"" + std::string(std::string_view(value)) + "\"";
    } else {
      text << value;
      return text.str();
    }
  }

  int failures_ = 0;
};

using CheckGroup = std::function<void(Checker&)>;

}  // namespace vintrel::windows_checks
