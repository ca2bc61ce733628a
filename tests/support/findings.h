#pragma once
// What a check found wrong, in order: the one harness of the cases that run
// both under GoogleTest and in the Windows checks program (mingw, which has
// no GoogleTest here), and of that program's own checks. Plain C++.

#include <exception>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vintrel {

class Findings {
 public:
  // `echo`, if given, is told each failure as it is found (a check that
  // hangs later still shows what went wrong before).
  explicit Findings(std::ostream* echo = nullptr) : echo_(echo) {}

  void Expect(bool condition, std::string_view what) {
    if (!condition) {
      Fail(std::string(what));
    }
  }

  template <typename Actual, typename Expected>
  void Equal(const Actual& actual, const Expected& expected, std::string_view what) {
    if (!(actual == expected)) {
      Fail(std::string(what) + ": got " + Shown(actual) + ", expected " + Shown(expected));
    }
  }

  // Runs a step that must not throw; notes what it threw.
  template <typename Step>
  bool NoThrow(Step&& step, std::string_view what) {
    try {
      step();
      return true;
    } catch (const std::exception& error) {
      Fail(std::string(what) + " threw: " + error.what());
    } catch (...) {
      Fail(std::string(what) + " threw something else");
    }
    return false;
  }

  [[nodiscard]] const std::vector<std::string>& Failures() const { return failures_; }

 private:
  void Fail(std::string failure) {
    if (echo_ != nullptr) {
      *echo_ << "  FAILED: " << failure << "\n";
    }
    failures_.push_back(std::move(failure));
  }

  template <typename Value>
  static std::string Shown(const std::optional<Value>& value) {
    return value ? Shown(*value) : std::string("nothing");
  }
  template <typename Value>
  static std::string Shown(const Value& value) {
    std::ostringstream text;
    if constexpr (std::is_same_v<Value, std::wstring>) {
      text << '"';
      for (const wchar_t c : value) {
        if (c >= 32 && c < 127) {
          text << static_cast<char>(c);
        } else {
          text << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
      }
      text << '"';
    } else if constexpr (std::is_convertible_v<Value, std::string_view>) {
      const std::string_view view(value);
      text << '"' << (view.size() > 60 ? std::string(view.substr(0, 60)) + "..." : std::string(view)) << '"';
    } else {
      text << value;
    }
    return text.str();
  }

  std::ostream* echo_;
  std::vector<std::string> failures_;
};

}  // namespace vintrel
