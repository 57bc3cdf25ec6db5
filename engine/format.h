#pragma once
// Number, time-span and date text in the invariant culture ("." decimal separator, "," group
// separator, groups of three), never the machine's locale. Format strings follow the .NET
// conventions that the game's data and texts use:
//
// Standard formats (a letter and an optional precision):
//   "N"/"N2"  group separators and n decimals (default 2)     1234.5 -> "1,234.50"
//   "F"/"F1"  fixed n decimals (default 2)                    1234.5 -> "1234.5" ("F1")
//   "D"/"D3"  integers only: at least n digits                7 -> "007"
//   "E"/"E3"  scientific, n decimals (default 6), "E+ddd"     1234.5 -> "1.234500E+003"
//   "P"       percent, n decimals (default 2)                 0.5 -> "50.00 %"
//   "G", "R", "" general: the shortest text that reads back as the same double, in fixed
//             notation unless the decimal exponent is below -4 or at least 15 (7 for floats),
//             then "E-05"/"E+15" style; decimals print their digits and scale as they are.
// Custom formats: "0" digit or zero, "#" digit if any, "." decimal point, "," group separator
// between digit placeholders (or, right before the point or at the end, divide by 1000), "%"
// percent, "E0"/"E+0"/"e-0" exponent, "\" escapes one character, '...' and "..." are literal,
// ";" separates the positive, negative and zero sections; anything else is copied.
//
// Rounding: doubles in standard formats round their exact binary value to the nearest digit,
// halves to even; doubles in custom formats are first taken to 15 significant digits, then
// rounded half away from zero at the last shown place (1234.5 with "#,0" gives "1,235");
// decimals always round half away from zero. Banker's rounding of values (not text) is
// RoundToEven here and Decimal::Round.
//
// Time spans print "mm\:ss"-style custom formats; dates print "yyyy-MM-dd HH:mm:ss"-style.
// A malformed format logs one warning and prints the general form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/decimal.h"

namespace engine {

/// A double as text in a .NET-style format (see the header comment).
std::string Format(double value, std::string_view format);
/// A float: as the double, but the general form is the shortest text of the float.
std::string Format(float value, std::string_view format);
/// A decimal as text; the general form keeps the scale ("12.50").
std::string Format(const Decimal& value, std::string_view format);
/// A 64-bit integer as text ("D3", "N0", "X", custom formats).
std::string Format(int64_t value, std::string_view format);
inline std::string Format(int value, std::string_view format) { return Format(static_cast<int64_t>(value), format); }

/// The general text of a double: shortest round-trip digits, "1E-05" below 1e-4.
std::string ToString(double value);
/// The general text of a float: shortest round-trip digits of the float.
std::string ToString(float value);

/// The general text of a double with 15 significant digits (the older general form).
std::string ToStringG15(double value);

/// Rounds to `digits` decimals (0..15), halves to even (banker's rounding).
double RoundToEven(double value, int digits = 0);
/// Rounds to `digits` decimals (0..15), halves away from zero.
double RoundAwayFromZero(double value, int digits = 0);

/// Parses invariant number text: spaces, sign, digits with "," group separators, ".",
/// exponent, "Infinity"/"NaN". Nullopt when it is not a number.
std::optional<double> ParseDouble(std::string_view text);
/// Parses an integer in [INT64_MIN, INT64_MAX] (spaces and sign allowed, no separators).
std::optional<int64_t> ParseInt64(std::string_view text);

/// A time span of `seconds` in a custom format: "d", "h"/"hh" (hours of the day), "m"/"mm",
/// "s"/"ss", "f".."fffffff" (fractions), "\" escapes, '...' literals; e.g. "mm\:ss" (3700 s ->
/// "01:40"; ":" and "." need no escape). The span is rounded to whole milliseconds; as custom
/// span formats do, a negative span prints its magnitude without a sign.
std::string FormatTimeSpan(double seconds, std::string_view format);

/// A calendar date and time (no zone).
struct DateTimeParts {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
/// Splits Unix milliseconds (plus an offset in minutes, for local time) into date parts.
DateTimeParts DateTimeFromUnixMillis(int64_t unixMillis, int offsetMinutes = 0);
/// Unix milliseconds of date parts taken as UTC.
int64_t UnixMillisFromDateTime(const DateTimeParts& parts);
/// Date text in a custom format: "yyyy", "yy", "MM", "M", "dd", "d", "HH", "H", "hh", "h",
/// "mm", "m", "ss", "s", "fff", "tt" (AM/PM), literals as for time spans; the one-letter
/// invariant formats "d" (MM/dd/yyyy), "G" (MM/dd/yyyy HH:mm:ss) and "s" (yyyy-MM-ddTHH:mm:ss).
std::string FormatDateTime(const DateTimeParts& date, std::string_view format);

}  // namespace engine
