#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/conversions.h"
#include "platform/error.h"

namespace vintrel {
namespace {

// An empty value marks a text that must be refused.
struct ParseCase {
  std::string text;
  std::optional<double> value;
};

TEST(ParseNumber, AcceptsDecimalNumbersAndNothingElse) {
  const ParseCase cases[] = {
      {"100", 100.0},     {"  42  ", 42.0},  {"\t7", 7.0},     {"-5", -5.0},      {"+3", 3.0},
      {"2.5", 2.5},       {".5", 0.5},       {"5.", 5.0},      {"1e3", 1000.0},   {"1.5E-1", 0.15},
      {"-2.5e+1", -25.0}, {"00012", 12.0},   {"", std::nullopt}, {"   ", std::nullopt},
      {"abc", std::nullopt}, {"12abc", std::nullopt}, {"1 2", std::nullopt}, {".", std::nullopt},
      {"-", std::nullopt}, {"1e", std::nullopt}, {"e5", std::nullopt}, {"0x10", std::nullopt},
      {"--1", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  // Blanks may surround a number but not split it, and digits on one side of the point are enough.
  // An exponent needs digits of its own.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ParseNumber, NumbersBeyondADoubleKeepTheirMagnitude) {
  // Judged by the number's value, not by its exponent's sign alone.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const std::string zeros(400, '0');
  const std::string nines(40, '9');
  const ParseCase cases[] = {
      {"1e400", kInfinity},
      {"-1e400", -kInfinity},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1" + zeros + "e-1", kInfinity},     // 1e399
      {"-1" + zeros + "e-91", -kInfinity},  // -1e309
      {"1" + zeros + ".5e-90", kInfinity},
      {"0." + zeros + "1e-1", 0.0},   // 1e-402
      {"0." + zeros + "1e+70", 0.0},  // 1e-331: a positive exponent, and still tiny
      {"1e" + nines, kInfinity},
      {"1e-" + nines, 0.0},
      {"0.00001e" + nines, kInfinity},
      {"1" + zeros + "e-" + nines, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + "... (" + std::to_string(c.text.size()) + " characters)");
    ASSERT_TRUE(ParseNumber(c.text).has_value());
    EXPECT_EQ(*ParseNumber(c.text), *c.value);
    EXPECT_EQ(std::signbit(*ParseNumber(c.text)), std::signbit(*c.value));
  }
}

// The range applies after rounding: -32768.5 lies below the smallest value, but its tie goes to
// the even -32768, which fits.
TEST(CIntFromText, RoundsHalvesToEven) {
  const std::pair<std::string, std::int16_t> cases[] = {
      {"2.5", 2},  {"3.5", 4},   {"-2.5", -2},     {"0.5", 0},        {"1.5", 2},
      {"2.4999", 2}, {"2.5001", 3}, {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767},
      {"-32768.5", -32768},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(CIntFromText(text), expected) << text;
  }
}

// 32767.5 is a tie that goes to the even 32768, one too many, hence an overflow.
TEST(CIntFromText, RaisesTypeMismatchAndOverflow) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"", kErrTypeMismatch},      {"ten", kErrTypeMismatch}, {"32768", kErrOverflow},
      {"32767.5", kErrOverflow},   {"-32769", kErrOverflow},  {"1e10", kErrOverflow},
  };
  for (const auto& [text, number] : cases) {
    try {
      static_cast<void>(CIntFromText(text));
      // Reached only when the call returned without throwing.
      ADD_FAILURE() << "no error for " << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), number) << text;
    }
  }
}

TEST(CIntFromSingle, RoundsHalvesToEvenAndRaisesOverflow) {
  EXPECT_EQ(CIntFromSingle(0.5F), 0);
  EXPECT_EQ(CIntFromSingle(0.50000006F), 1);  // the next float above one half
  EXPECT_EQ(CIntFromSingle(0.99999994F), 1);
  EXPECT_EQ(CIntFromSingle(1.5F), 2);
  EXPECT_EQ(CIntFromSingle(-1.5F), -2);
  EXPECT_EQ(CIntFromSingle(32767.0F), 32767);
  EXPECT_EQ(CIntFromSingle(-32768.5F), -32768);
  EXPECT_THROW(static_cast<void>(CIntFromSingle(32767.5F)), Error);
  EXPECT_THROW(static_cast<void>(CIntFromSingle(1e9F)), Error);
  // NaN compares false with both limits, so a plain check for too small or too large would let it
  // through.
  EXPECT_THROW(static_cast<void>(CIntFromSingle(std::numeric_limits<float>::quiet_NaN())), Error);
}

TEST(Conversions, IntCStrAndRgb) {
  EXPECT_EQ(Int(2.7F), 2.0F);
  // Int goes down, not towards zero, so -2.2 gives -3.
  EXPECT_EQ(Int(-2.2F), -3.0F);
  EXPECT_EQ(Int(639.99994F), 639.0F);
  EXPECT_EQ(CStr(-2005530520), "-2005530520");
  EXPECT_EQ(CStr(0), "0");
  EXPECT_EQ(CStr(100), "100");
  EXPECT_EQ(RGB(255, 255, 255), 16777215U);
  // Red is the lowest byte: 1 + 512 + 196608 = 197121.
  EXPECT_EQ(RGB(1, 2, 3), 1U + 2U * 256U + 3U * 65536U);
}

}  // namespace
}  // namespace vintrel
