// Exact decimal numbers: text keeps the scale, parsing, arithmetic with rounding, rounding modes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/decimal.h"

using engine::Decimal;
using engine::MidpointRounding;

namespace {

// Parses a literal the test relies on. Bad text records a failure but does not stop the test: the
// caller gets a default Decimal rather than the value of an empty optional.
Decimal D(const char* text) {
  auto d = Decimal::Parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal{});
}

struct ParseCase {
  const char* text;
  const char* expected;  // nullptr: not a number
};

TEST(Decimal, ParseKeepsTheScaleAndRejectsNonNumbers) {
  // Grouping commas are dropped and an exponent moves the point, so "2e-2" gives 0.02. The long
  // value 79228162514264337593543950335 is 2^96 - 1, the largest accepted here; one more is
  // rejected, not rounded. Digits past 28 places are rounded instead: both 1.5 and 2.5 units of
  // the last place end at 2.
  const ParseCase cases[] = {
      {"12.50", "12.50"},
      {"0.00", "0.00"},
      {"1,234.5", "1234.5"},
      {"1,234,567", "1234567"},
      {" -0.003 ", "-0.003"},
      {"+7", "7"},
      {"1.5E3", "1500"},
      {"2e-2", "0.02"},
      {".5", "0.5"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      // 29 places: the last digit is rounded away, half to even.
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
      {"79228162514264337593543950336", nullptr},
      {"", nullptr},
      {"abc", nullptr},
      {"12a", nullptr},
      {"1..2", nullptr},
      {"1e", nullptr},
      {",5", nullptr},
      {"-", nullptr},
  };
  for (const auto& c : cases) {
    auto d = Decimal::Parse(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(d.has_value()) << c.text;
    } else {
      // An assertion, because the next line dereferences d; a failure here also skips the
      // remaining rows.
      ASSERT_TRUE(d.has_value()) << c.text;
      // Compared as text, because Decimal equality ignores the scale and would accept 12.5 for
      // "12.50".
      EXPECT_EQ(d->ToString(), c.expected) << c.text;
    }
  }
}

struct ArithCase {
  const char* a;
  char op;
  const char* b;
  const char* expected;
};

TEST(Decimal, ArithmeticIsExactAndKeepsPlaces) {
  // Sums and differences keep the longer scale (12.50 - 0.5 is 12.00), while products add the
  // scales (-2.5 * 0.4 is -1.00). A remainder takes the sign of the dividend, so -7 % 3 is -1.
  const ArithCase cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"1.10", '+', "2.205", "3.305"},
      {"12.50", '-', "0.5", "12.00"},
      {"0.5", '-', "0.75", "-0.25"},
      {"1.5", '*', "1000", "1500.0"},
      {"-2.5", '*', "0.4", "-1.00"},
      {"1", '/', "3", "0.3333333333333333333333333333"},
      {"2", '/', "3", "0.6666666666666666666666666667"},
      {"10", '/', "4", "2.5"},
      {"2.50", '/', "2", "1.25"},
      {"1.00", '/', "1", "1.00"},
      {"7.5", '/', "2.5", "3"},
      {"-7", '%', "3", "-1"},
      {"5.5", '%', "2", "1.5"},
      // A sum with more digits than 96 bits hold loses its last place, half to even.
      {"1.0000000000000000000000000001", '*', "1.5", "1.5000000000000000000000000002"},
  };
  for (const auto& c : cases) {
    Decimal a = D(c.a), b = D(c.b), r;
    switch (c.op) {
      case '+': r = a + b; break;
      case '-': r = a - b; break;
      case '*': r = a * b; break;
      case '/': r = a / b; break;
      default: r = a % b; break;
    }
    EXPECT_EQ(r.ToString(), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
  }
}

TEST(Decimal, OverflowAndDivisionByZeroThrow) {
  EXPECT_THROW(Decimal::MaxValue() + Decimal(1), std::overflow_error);
  EXPECT_THROW(Decimal::MaxValue() * Decimal(2), std::overflow_error);
  EXPECT_THROW(Decimal(7) / Decimal(0), std::domain_error);
  // A zero divisor is recognised by value, whatever its scale.
  EXPECT_THROW(Decimal(7) % D("0.00"), std::domain_error);
  EXPECT_THROW(Decimal::FromDouble(1e30), std::overflow_error);
  // 1e20 parses as a Decimal, so it is the narrowing to 32 bits that throws.
  EXPECT_THROW(D("1e20").ToInt32(), std::overflow_error);
}

struct RoundCase {
  const char* value;
  int decimals;
  MidpointRounding mode;
  const char* expected;
};

TEST(Decimal, RoundingModes) {
  using M = MidpointRounding;
  // ToEven looks at the neighbour digit only on an exact tie: 2.345 goes to 2.34, but 2.3451 is
  // past the middle and goes to 2.35. The directed modes react to any remainder, so -2.01 becomes
  // -3. A carry keeps the requested places: 9.995 becomes 10.00.
  const RoundCase cases[] = {
      {"2.5", 0, M::ToEven, "2"},
      {"3.5", 0, M::ToEven, "4"},
      {"-2.5", 0, M::ToEven, "-2"},
      {"2.345", 2, M::ToEven, "2.34"},
      {"2.3451", 2, M::ToEven, "2.35"},
      {"2.345", 2, M::AwayFromZero, "2.35"},
      {"-2.5", 0, M::AwayFromZero, "-3"},
      {"2.99", 0, M::ToZero, "2"},
      {"-2.01", 0, M::ToNegativeInfinity, "-3"},
      {"2.01", 0, M::ToPositiveInfinity, "3"},
      {"1.5", 2, M::ToEven, "1.5"},  // fewer places than asked: unchanged
      {"9.995", 2, M::AwayFromZero, "10.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(D(c.value).Round(c.decimals, c.mode).ToString(), c.expected) << c.value << " to " << c.decimals;
  EXPECT_EQ(D("-2.7").Floor().ToString(), "-3");
  EXPECT_EQ(D("-2.7").Ceiling().ToString(), "-2");
  EXPECT_EQ(D("-2.7").Truncate().ToString(), "-2");
}

TEST(Decimal, CutGivesExactlyThePlacesWithoutRounding) {
  // Unlike Round, Cut pads short values, so 12 becomes 12.00. Extra digits are dropped toward
  // zero: -1.999 gives -1.99, not -2.00.
  const std::pair<const char*, const char*> cases[] = {
      {"12.3456", "12.34"}, {"12", "12.00"}, {"1234.567", "1234.56"}, {"-1.999", "-1.99"}, {"0.005", "0.00"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(D(in).Cut(2).ToString(), out) << in;
  EXPECT_EQ(D("12.9").Cut(0).ToString(), "12");
}

TEST(Decimal, ConversionsFromAndToBinaryNumbers) {
  EXPECT_EQ(Decimal::FromDouble(0.1).ToString(), "0.1");
  // A double is taken at 15 significant digits and a float, below, at 7, which hides binary noise
  // such as that in 0.1.
  EXPECT_EQ(Decimal::FromDouble(1.0 / 3).ToString(), "0.333333333333333");
  EXPECT_EQ(Decimal::FromDouble(100.0).ToString(), "100");
  EXPECT_EQ(Decimal::FromDouble(-1234.567).ToString(), "-1234.567");
  // Too small for 28 places, so it becomes zero rather than an error.
  EXPECT_EQ(Decimal::FromDouble(1e-30).ToString(), "0");
  EXPECT_EQ(Decimal::FromFloat(0.016666668f).ToString(), "0.01666667");
  EXPECT_DOUBLE_EQ(D("12.5").ToDouble(), 12.5);
  EXPECT_DOUBLE_EQ(D("-0.1").ToDouble(), -0.1);
  EXPECT_EQ(D("-12.9").ToInt64(), -12);
  EXPECT_EQ(Decimal(-5).ToString(), "-5");
  // The magnitude of INT64_MIN does not fit a signed 64-bit integer, so plain negation would
  // overflow.
  EXPECT_EQ(Decimal(static_cast<long long>(INT64_MIN)).ToString(), "-9223372036854775808");
}

TEST(Decimal, ComparisonIgnoresTheScale) {
  EXPECT_EQ(D("12.50"), D("12.5"));
  EXPECT_LT(D("-1"), D("0.5"));
  EXPECT_GT(D("0.001"), Decimal(0));
  EXPECT_EQ(D("-0.00"), Decimal(0));
  // Zero loses its sign in text but keeps its scale.
  EXPECT_EQ(D("-0.00").ToString(), "0.00");
  EXPECT_EQ(D("12.50").Normalized().ToString(), "12.5");
  EXPECT_EQ(D("3.00").Normalized().ToString(), "3");
}

}  // namespace
