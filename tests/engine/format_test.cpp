// Invariant number, time-span and date text with .NET-style format strings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/decimal.h"
#include "engine/format.h"
#include "engine/log.h"

namespace {

struct DoubleCase {
  double value;
  const char* format;
  const char* expected;
};

TEST(Format, DoublesInStandardAndCustomFormats) {
  // Semicolons split a custom format into positive, negative and zero sections. -5 under "0;(0)"
  // takes the second section, which prints the magnitude without a minus, so the result is "(5)".
  const DoubleCase cases[] = {
      {1234.5, "N2", "1,234.50"},
      {1234.5678, "N0", "1,235"},
      {0.0, "N2", "0.00"},
      {-1234567.891, "N2", "-1,234,567.89"},
      {1234.56, "F1", "1234.6"},
      {1234.5, "F", "1234.50"},
      {1.005, "F2", "1.00"},    // the binary value lies below the half
      {2.5, "F0", "2"},         // standard formats: exact halves go to even
      {-0.001, "F2", "0.00"},   // no "-0.00"
      {1.005, "0.00", "1.01"},  // custom formats: 15 significant digits, then halves up
      {1234.5, "#,0", "1,235"},
      {1234567.0, "#,0", "1,234,567"},
      {12.0, "#,0", "12"},
      {7.0, "000", "007"},
      {1234.0, "000", "1234"},
      {5.0, "0.##", "5"},
      {5.1, "0.##", "5.1"},
      {5.126, "0.##", "5.13"},
      {3.14159, "0.000", "3.142"},
      {0.5, "0.00", "0.50"},
      {0.4, "0", "0"},
      {0.25, "0%", "25%"},
      {1234567.0, "#,##0,", "1,235"},  // a trailing comma divides by a thousand
      {-5.0, "0;(0)", "(5)"},
      {0.0, "0;-0;zero", "zero"},
      {12.0, "0'x'", "12x"},
      {12.0, "0\\#", "12#"},
      {1234.5, "E2", "1.23E+003"},
      {0.1234, "P1", "12.3 %"},
      {0.1, "", "0.1"},
      {1e-05, "G", "1E-05"},
      {123.456, "G4", "123.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::Format(c.value, c.format), c.expected) << c.value << " " << c.format;
}

TEST(Format, GeneralDoubleTextIsShortestRoundTrip) {
  // These rows fix where the exponent form begins: 0.0001 stays positional and 1e-05 does not, and
  // a 15-digit integer stays positional while 1e15 does not. The exponent has at least two digits.
  const std::pair<double, const char*> cases[] = {
      {1e-05, "1E-05"},
      {1.5e-7, "1.5E-07"},
      {0.0001, "0.0001"},
      {1e15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {-2.5, "-2.5"},
      {100.0, "100"},
      {0.0, "0"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(engine::ToString(v), text) << v;
  // A float needs its own shortest text. Widened to double first, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_EQ(engine::ToString(0.1f), "0.1");
  EXPECT_EQ(engine::ToString(0.3f), "0.3");
  EXPECT_EQ(engine::ToString(std::nan("")), "NaN");
  // The sum is 0.30000000000000004 as shortest round-trip text; limiting it to 15 digits hides the
  // binary error.
  EXPECT_EQ(engine::ToStringG15(0.1 + 0.2), "0.3");
}

TEST(Format, DecimalsRoundHalfAwayAndKeepTheirScale) {
  // The trailing zero of "12.50" is part of the decimal's scale and must survive parsing and
  // general formatting.
  const std::pair<const char*, const char*> general[] = {{"12.50", "12.50"}, {"-0.003", "-0.003"}};
  for (const auto& [in, out] : general) EXPECT_EQ(engine::Format(*engine::Decimal::Parse(in), ""), out);
  struct Case {
    const char* value;
    const char* format;
    const char* expected;
  };
  // Decimal halves are exact and move away from zero, even in standard formats: 2.5 with "F0"
  // gives 3 here, where the double gives 2.
  const Case cases[] = {
      {"1234.5", "N2", "1,234.50"},
      {"2.345", "F2", "2.35"},
      {"2.5", "F0", "3"},
      {"1234.5", "#,0", "1,235"},
      {"0.125", "0.00", "0.13"},
      {"12", "0.00", "12.00"},
      {"1234567.891", "N0", "1,234,568"},
      {"-1234567.891", "N2", "-1,234,567.89"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::Format(*engine::Decimal::Parse(c.value), c.format), c.expected) << c.value << " " << c.format;
}

TEST(Format, IntegersAndBadFormats) {
  // The precision of "D" counts digits only, so -7 becomes "-007" with the sign in addition to the
  // three digits.
  EXPECT_EQ(engine::Format(7, "D3"), "007");
  EXPECT_EQ(engine::Format(-7, "D3"), "-007");
  EXPECT_EQ(engine::Format(1234567, "N0"), "1,234,567");
  EXPECT_EQ(engine::Format(255, "X"), "FF");
  EXPECT_EQ(engine::Format(255, "x4"), "00ff");
  EXPECT_EQ(engine::Format(42, "000"), "042");
  engine::log::Capture capture;
  // An unsupported format logs a line and falls back to the general text. "D2" fails in the same
  // way because it applies to integers and 1.5 is a double.
  EXPECT_EQ(engine::Format(1.5, "Q"), "1.5");
  EXPECT_EQ(engine::Format(1.5, "D2"), "1.5");
  EXPECT_EQ(capture.Count("unsupported number format"), 2);
}

TEST(Format, RoundingOfValues) {
  EXPECT_EQ(engine::RoundToEven(2.5), 2);
  EXPECT_EQ(engine::RoundToEven(3.5), 4);
  EXPECT_EQ(engine::RoundToEven(-2.5), -2);
  // 0.125 is exact in binary and hence a true tie, which goes to the even digit 2. 1.2351 lies
  // above the half and simply rounds up.
  EXPECT_DOUBLE_EQ(engine::RoundToEven(0.125, 2), 0.12);
  EXPECT_DOUBLE_EQ(engine::RoundToEven(1.2351, 2), 1.24);
  EXPECT_EQ(engine::RoundAwayFromZero(2.5), 3);
  EXPECT_EQ(engine::RoundAwayFromZero(-2.5), -3);
}

TEST(Format, ParseDoubleIsInvariant) {
  const std::pair<const char*, double> good[] = {
      {"1,234", 1234}, {"1234.5", 1234.5}, {" -1e3 ", -1000}, {"1,234,567", 1234567}, {".5", 0.5}, {"+2", 2},
  };
  for (const auto& [text, v] : good) {
    auto d = engine::ParseDouble(text);
    ASSERT_TRUE(d.has_value()) << text;
    EXPECT_DOUBLE_EQ(*d, v) << text;
  }
  // A grouping comma needs a digit before it, and both mantissa and exponent need digits, so ",1",
  // "." and "1e" are refused.
  for (const char* bad : {"12a", "", ".", "1.2.3", "e5", "1e", ",1"})
    EXPECT_FALSE(engine::ParseDouble(bad).has_value()) << bad;
  // Overflow gives infinity and not an empty result, so has_value alone does not prove that a
  // number is finite.
  EXPECT_TRUE(std::isinf(*engine::ParseDouble("1e400")));
  EXPECT_EQ(engine::ParseInt64(" 42 "), 42);
  EXPECT_FALSE(engine::ParseInt64("4.2").has_value());
}

TEST(Format, TimeSpansAndDates) {
  // Each specifier prints one component, not a total: 3700 s is 1 h 1 min 40 s, so "mm\:ss" shows
  // 01:40 and drops the hour. A negative span prints without its sign.
  const std::tuple<double, const char*, const char*> spans[] = {
      {65.5, "mm\\:ss", "01:05"},         {3700, "mm\\:ss", "01:40"},
      {3700, "hh\\:mm\\:ss", "01:01:40"}, {-3, "mm\\:ss", "00:03"},
      {1.25, "ss\\.ff", "01.25"},         {59.9996, "mm:ss", "01:00"},  // rounded to whole milliseconds first
      {90061, "d\\.hh\\:mm", "1.01:01"},
  };
  for (const auto& [s, f, out] : spans) EXPECT_EQ(engine::FormatTimeSpan(s, f), out) << s << " " << f;

  engine::DateTimeParts epoch = engine::DateTimeFromUnixMillis(0);
  EXPECT_EQ(engine::FormatDateTime(epoch, "yyyy-MM-dd HH:mm:ss"), "1970-01-01 00:00:00");
  EXPECT_EQ(engine::FormatDateTime(epoch, "d"), "01/01/1970");
  engine::DateTimeParts local = engine::DateTimeFromUnixMillis(1767225600000, 480);  // 2026-01-01Z at UTC+8
  EXPECT_EQ(engine::FormatDateTime(local, "s"), "2026-01-01T08:00:00");
  EXPECT_EQ(engine::FormatDateTime(local, "hh:mm tt"), "08:00 AM");
  // One millisecond before the epoch must fall on the previous day, so the split into days has to
  // round down and not towards zero.
  engine::DateTimeParts before = engine::DateTimeFromUnixMillis(-1);
  EXPECT_EQ(engine::FormatDateTime(before, "yyyy-MM-dd HH:mm:ss.fff"), "1969-12-31 23:59:59.999");
  // The parts hold local time and the conversion back applies no offset, so the caller subtracts
  // it: 480 minutes times 60000 is 28800000 ms.
  EXPECT_EQ(engine::UnixMillisFromDateTime(local) - 480 * 60000, 1767225600000);
}

}  // namespace
