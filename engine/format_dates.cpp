// Time-span and date text of the invariant culture (see engine/format.h): custom "mm\:ss"-style
// span formats, "yyyy-MM-dd HH:mm:ss"-style date formats and the calendar conversion of Unix
// milliseconds. The numbers' text is in engine/format.cpp.
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

namespace {

// Walks a custom date or span format: calls `token(letter, count)` for runs of pattern letters
// in `letters` and appends literals.
template <class F>
std::string WalkPattern(std::string_view f, std::string_view letters, F&& token) {
  // The callback gets each run of one letter as a unit: "hhmm" gives ('h', 2), then ('m', 2).
  std::string out;
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '\\') {
      // A backslash at the very end has nothing to escape and is dropped.
      if (i + 1 < f.size()) out.push_back(f[i + 1]);
      i += 2;
    } else if (c == '\'' || c == '"') {
      size_t end = f.find(c, i + 1);
      // An unclosed quote makes the rest of the format literal.
      if (end == std::string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '%' && i + 1 < f.size()) {
      // Dropped when more text follows, so "%d" yields the day token; a final "%" is copied.
      ++i;
    } else if (letters.find(c) != std::string_view::npos) {
      size_t j = i;
      while (j < f.size() && f[j] == c) ++j;
      out += token(c, static_cast<int>(j - i));
      i = j;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// The width is a minimum: Pad(7, 3) gives "007", Pad(1234, 2) stays "1234".
std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as part of the year before, which puts the leap day last in the
  // shifted year.
  y -= m <= 2;
  // Integer division truncates toward zero; taking off 399 first floors negative years, so yoe
  // stays in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March = 0, and the 153/5 term gives the days before a month: April is (153 * 1
  // + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days; 719468 is the count for 1970-01-01 itself, so that date returns 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string FormatTimeSpan(double seconds, std::string_view format) {
  if (!std::isfinite(seconds)) seconds = 0;
  double ms = seconds * 1000.0;
  // The cast truncates, so the added half rounds halves away from zero: 0.0625 s is 62.5 ms and
  // becomes 63.
  int64_t totalMs = static_cast<int64_t>(ms + (ms >= 0 ? 0.5 : -0.5));
  if (totalMs < 0) totalMs = -totalMs;
  int64_t days = totalMs / 86400000;
  // Wraps at 24, so a format without "d" loses whole days: 90000 s prints "01" for "hh".
  int64_t hours = totalMs / 3600000 % 24;
  int64_t minutes = totalMs / 60000 % 60;
  int64_t secs = totalMs / 1000 % 60;
  int64_t frac = totalMs % 1000;  // milliseconds
  return WalkPattern(format, "dhmsfF", [&](char c, int count) -> std::string {
    switch (c) {
      case 'd': return Pad(days, count);
      case 'h': return Pad(hours, count > 2 ? 2 : count);
      case 'm': return Pad(minutes, count > 2 ? 2 : count);
      case 's': return Pad(secs, count > 2 ? 2 : count);
      case 'f':
      case 'F': {
        std::string f7 = Pad(frac, 3) + "0000";
        // Digits are cut, not rounded: 129 ms prints "12" for "ff". The four zeros only fill
        // places beyond milliseconds.
        std::string part = f7.substr(0, static_cast<size_t>(std::min(count, 7)));
        // 250 ms prints "25" for "FFF" and 0 ms prints nothing, though a "." before it has already
        // been copied.
        if (c == 'F')
          while (!part.empty() && part.back() == '0') part.pop_back();
        return part;
      }
      default: return {};
    }
  });
}

DateTimeParts DateTimeFromUnixMillis(int64_t unixMillis, int offsetMinutes) {
  int64_t ms = unixMillis + static_cast<int64_t>(offsetMinutes) * 60000;
  // Rounds down for times before 1970 too, which keeps rest in 0..86399999: -1 ms is day -1 with
  // rest 86399999, so 1969-12-31 23:59:59.999.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  // Civil date from days (inverse of DaysFromCivil).
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take leap days out before dividing by 365; the last one keeps day 146096, the
  // final day of an era, in year 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTimeParts p;
  p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March, so 10 and 11 are January and February, which belong to the next calendar
  // year; the year line adds that 1.
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2));
  p.hour = static_cast<int>(rest / 3600000);
  p.minute = static_cast<int>(rest / 60000 % 60);
  p.second = static_cast<int>(rest / 1000 % 60);
  p.millisecond = static_cast<int>(rest % 1000);
  return p;
}

int64_t UnixMillisFromDateTime(const DateTimeParts& p) {
  // Hour and smaller parts are plain sums, so hour 24 carries into the next day.
  return DaysFromCivil(p.year, p.month, p.day) * 86400000 + static_cast<int64_t>(p.hour) * 3600000 +
         static_cast<int64_t>(p.minute) * 60000 + static_cast<int64_t>(p.second) * 1000 + p.millisecond;
}

std::string FormatDateTime(const DateTimeParts& date, std::string_view format) {
  // Replaced before the walk, so "d" alone is the short date and never the day token.
  if (format == "d") format = "MM/dd/yyyy";
  else if (format == "G" || format.empty()) format = "MM/dd/yyyy HH:mm:ss";
  else if (format == "s") format = "yyyy-MM-dd'T'HH:mm:ss";
  return WalkPattern(format, "yMdHhmsft", [&](char c, int count) -> std::string {
    switch (c) {
      // "yy" keeps the last two digits; other counts pad to at most four.
      case 'y': return count == 2 ? Pad(date.year % 100, 2) : Pad(date.year, count < 4 ? count : 4);
      case 'M': return Pad(date.month, count >= 2 ? 2 : 1);
      case 'd': return Pad(date.day, count >= 2 ? 2 : 1);
      case 'H': return Pad(date.hour, count >= 2 ? 2 : 1);
      case 'h': {
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
        int h = date.hour % 12;
        return Pad(h == 0 ? 12 : h, count >= 2 ? 2 : 1);
      }
      case 'm': return Pad(date.minute, count >= 2 ? 2 : 1);
      case 's': return Pad(date.second, count >= 2 ? 2 : 1);
      case 'f': return (Pad(date.millisecond, 3) + "0000").substr(0, static_cast<size_t>(std::min(count, 7)));
      case 't': return count >= 2 ? (date.hour < 12 ? "AM" : "PM") : (date.hour < 12 ? "A" : "P");
      default: return {};
    }
  });
}

}  // namespace engine
