/*
 * Formats numbers by standard ("N2") or custom ("#,##0.00") format strings, and rounds and parses
 * them. Each numeric type is first turned into Digits, a decimal digit string with an exponent, so
 * rounding and layout work on text and not on binary arithmetic. ParseStandard then decides the
 * route: FormatStandard for a letter with an optional precision, Custom for anything else. Both
 * round with RoundAt before they build text, because a carry can add an integer digit. NaN and
 * infinities are answered before any Digits are made.
 */
#include "engine/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/log.h"

namespace engine {

namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^exp (so `exp` digits stand before the
// decimal point), without trailing zeros. Zero has no digits.
struct Digits {
  std::string d;
  int exp = 0;
  bool negative = false;
  bool IsZero() const { return d.empty(); }
  // Restores the normal form after an edit. Dropping a leading zero lowers exp to keep the value:
  // "005" with exp 1 becomes "5" with exp -1, both 0.05.
  void Strip() {
    while (!d.empty() && d.back() == '0') d.pop_back();
    size_t lead = 0;
    while (lead < d.size() && d[lead] == '0') ++lead;
    if (lead) {
      d.erase(0, lead);
      exp -= static_cast<int>(lead);
    }
    if (d.empty()) exp = 0;
  }
};

// How an exact half is rounded: to the even neighbour, or to the larger magnitude.
enum class Tie { Even, AwayFromZero };

// Reads "d.ddde+XX" (the scientific output of to_chars) into digits.
Digits FromScientific(std::string_view text, bool negative) {
  Digits out;
  out.negative = negative;
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') out.d.push_back(text[i]);
  int exponent = 0;
  const char* p = text.data() + e + 1;
  // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
  if (*p == '+') ++p;
  std::from_chars(p, text.data() + text.size(), exponent);
  // Scientific text has one digit before the point while Digits has none, hence the extra 1:
  // "1.25e+02" becomes "125" with exp 3.
  out.exp = exponent + 1;
  out.Strip();
  return out;
}

// Every digit of a double's binary value (at most 767 significant digits).
Digits ExactDigits(double v) {
  if (v == 0) return Digits{{}, 0, std::signbit(v)};
  // One buffer per thread is reused, which saves an allocation per call; 1100 characters hold the
  // 768 digits plus point and exponent.
  static thread_local std::vector<char> buf(1100);
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific, 767);
  return FromScientific(std::string_view(buf.data(), static_cast<size_t>(r.ptr - buf.data())), v < 0);
}

// The double rounded to `sig` significant digits (halves to even on the exact value).
Digits SignificantDigits(double v, int sig) {
  if (v == 0) return Digits{{}, 0, std::signbit(v)};
  char buf[64];
  // The precision counts digits after the point, and one more stands before it, so sig - 1 yields
  // sig digits.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, sig - 1);
  return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), v < 0);
}

// The shortest digits that read back as the same double (or float).
template <class F>
Digits ShortestDigits(F v) {
  if (v == 0) return Digits{{}, 0, std::signbit(v)};
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), v < 0);
}

Digits DecimalDigits(const Decimal& v) {
  Digits out;
  out.negative = v.IsNegative();
  unsigned __int128 m = v.Mantissa();
  while (m != 0) {
    out.d.insert(out.d.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  // The scale is the number of fraction digits: mantissa 12345 with scale 2 gives "12345" and exp
  // 3, which is 123.45.
  out.exp = static_cast<int>(out.d.size()) - v.Scale();
  out.Strip();
  return out;
}

Digits IntegerDigits(int64_t v) {
  Digits out;
  out.negative = v < 0;
  // Negating in unsigned arithmetic is defined even for INT64_MIN, whose magnitude does not fit in
  // int64_t.
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  out.d = std::to_string(m);
  out.exp = static_cast<int>(out.d.size());
  out.Strip();
  return out;
}

// Keeps the first `keep` digits (keep may be <= 0 or past the end), rounding the rest.
// `exact` says the digits are the whole value (needed to see a true half for Tie::Even).
void RoundAt(Digits& n, int keep, Tie tie) {
  if (keep >= static_cast<int>(n.d.size())) return;
  // The cut lies at least one place above the first digit, so the value is less than a tenth of
  // the last kept unit and becomes zero. For 0.004 at one decimal, exp is -2 and keep is -1.
  if (keep < 0) {
    n.d.clear();
    n.exp = 0;
    return;
  }
  char next = n.d[static_cast<size_t>(keep)];
  bool up = false;
  if (next > '5') {
    up = true;
  } else if (next == '5') {
    // Since no trailing zeros are stored, any digit after the 5 proves that the value is above the
    // half.
    bool more = keep + 1 < static_cast<int>(n.d.size());  // trailing zeros are stripped
    if (tie == Tie::AwayFromZero || more) {
      up = true;
    } else {
      // On a true half the digit before the cut decides: 2.5 stays 2 and 3.5 becomes 4. With
      // nothing kept, that digit counts as 0, so 0.5 becomes 0.
      int last = keep > 0 ? n.d[static_cast<size_t>(keep - 1)] - '0' : 0;
      up = (last % 2) != 0;
    }
  }
  n.d.resize(static_cast<size_t>(keep));
  if (up) {
    // The carry runs left through nines. If it passes the first digit, a new 1 is put in front and
    // exp grows: 9.96 kept to two digits goes from "99" over "00" to "100" with exp 2, which is
    // 10.
    int i = keep - 1;
    while (i >= 0 && n.d[static_cast<size_t>(i)] == '9') n.d[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      n.d.insert(n.d.begin(), '1');
      ++n.exp;
    } else {
      ++n.d[static_cast<size_t>(i)];
    }
  }
  n.Strip();
}

std::string Group(const std::string& integer) {
  std::string out;
  int count = static_cast<int>(integer.size());
  for (int i = 0; i < count; ++i) {
    // A comma goes before a digit when the digits left from there are a multiple of three:
    // "1234567" gets commas at i = 1 and i = 4.
    if (i > 0 && (count - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[static_cast<size_t>(i)]);
  }
  return out;
}

// The integer digits of a rounded number ("0" when below one).
std::string IntegerPart(const Digits& n) {
  if (n.exp <= 0) return "0";
  std::string out = n.d.substr(0, static_cast<size_t>(std::min<int>(n.exp, static_cast<int>(n.d.size()))));
  // Zeros removed by Strip are put back here: "12" with exp 4 gives "1200".
  if (n.exp > static_cast<int>(n.d.size())) out.append(static_cast<size_t>(n.exp) - n.d.size(), '0');
  return out;
}

// `count` fraction digits of a rounded number.
std::string FractionPart(const Digits& n, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // Positions outside the stored digits read as '0'. For 0.05 ("5", exp -1) and count 2, the
    // positions are -1 and 0, giving "05".
    int pos = n.exp + i;
    out.push_back(pos >= 0 && pos < static_cast<int>(n.d.size()) ? n.d[static_cast<size_t>(pos)] : '0');
  }
  return out;
}

// Takes its own copy of the digits because rounding changes them. Rounding at exp + decimals cuts
// that many places after the point; 1234.5 with two decimals and grouping gives "1,234.50".
std::string Fixed(Digits n, int decimals, bool group, Tie tie) {
  RoundAt(n, n.exp + decimals, tie);
  std::string integer = IntegerPart(n);
  // The sign is decided after rounding, so -0.001 at two decimals prints "0.00" and not "-0.00".
  std::string out = (n.negative && !n.IsZero()) ? "-" : "";
  out += group ? Group(integer) : integer;
  if (decimals > 0) out += "." + FractionPart(n, decimals);
  return out;
}

std::string ExponentText(int e, int minDigits, bool plus, char letter) {
  std::string digits = std::to_string(e < 0 ? -e : e);
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  std::string out(1, letter);
  if (e < 0) out.push_back('-');
  else if (plus) out.push_back('+');
  return out + digits;
}

// One digit stands before the point, so decimals + 1 digits are kept: 1234.5 with two decimals
// gives "1.23E+003". The exponent has at least three digits and a sign.
std::string Scientific(Digits n, int decimals, char letter, Tie tie) {
  RoundAt(n, decimals + 1, tie);
  std::string out = (n.negative && !n.IsZero()) ? "-" : "";
  std::string d = n.d.empty() ? "0" : n.d;
  out.push_back(d[0]);
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(i < static_cast<int>(d.size()) ? d[static_cast<size_t>(i)] : '0');
  }
  return out + ExponentText(n.IsZero() ? 0 : n.exp - 1, 3, true, letter);
}

// General form: fixed notation unless the exponent is below -4 or at least `limit`.
std::string General(const Digits& n, int limit, char letter = 'E') {
  if (n.IsZero()) return "0";
  std::string out = n.negative ? "-" : "";
  // The exponent in d.ddd form is one less than exp. With limit 15, 1e14 is written out and 1e15
  // becomes "1E+15"; on the small side 0.0001 stays fixed and 0.00001 becomes "1E-05".
  int e = n.exp - 1;
  if (e < -4 || e >= limit) {
    out.push_back(n.d[0]);
    if (n.d.size() > 1) out += "." + n.d.substr(1);
    return out + ExponentText(e, 2, true, letter);
  }
  out += IntegerPart(n);
  int fraction = static_cast<int>(n.d.size()) - n.exp;
  if (fraction > 0) out += "." + FractionPart(n, fraction);
  return out;
}

// ---- custom formats ----------------------------------------------------------------------

// The section of a custom format to use, split at unquoted ';'.
std::vector<std::string> Sections(std::string_view format) {
  // Starts with one empty section, so callers can read element 0 even for an empty format. Quotes
  // and backslashes are copied along, because Analyse and RenderCustom interpret them again.
  std::vector<std::string> out(1);
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (quote) {
      out.back().push_back(c);
      if (c == quote) quote = 0;
    } else if (c == '\\' && i + 1 < format.size()) {
      out.back().push_back(c);
      out.back().push_back(format[++i]);
    } else if (c == '\'' || c == '"') {
      quote = c;
      out.back().push_back(c);
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// What a scan of one section learns before any output: "#,##0.0#" has four integer places with one
// required zero, two fraction places with one required, and grouping.
struct CustomLayout {
  int intPlaces = 0;   // digit placeholders before the point
  int intZeros = 0;    // placeholders from the first '0' to the point
  int fracPlaces = 0;  // digit placeholders after the point
  int fracZeros = 0;   // position after the last '0' after the point
  bool hasPoint = false;
  bool grouping = false;
  int scaleDown = 0;  // thousands divisions by trailing ','
  int percents = 0;
  bool exponent = false;
  int expMinDigits = 1;
  bool expPlus = false;
  char expLetter = 'E';
};

// Must skip quotes, escapes and exponents just as RenderCustom does, or the placeholder counts
// would not match the output pass.
CustomLayout Analyse(const std::string& f) {
  CustomLayout s;
  bool afterPoint = false;
  bool seenZero = false;
  int pendingCommas = 0;  // commas right after the last integer placeholder
  bool digitSeen = false;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '\\': ++i; break;
      case '\'':
      case '"': quote = c; break;
      case '0':
      case '#':
        // A comma's meaning depends on what follows. Another integer placeholder makes it a
        // grouping mark; the point or the end of the section makes it a division by 1000.
        // "#,##0,," therefore groups and divides by a million, and 1234567890 prints as "1,235".
        if (pendingCommas > 0 && digitSeen && !afterPoint) s.grouping = true;
        pendingCommas = 0;
        digitSeen = true;
        if (afterPoint) {
          ++s.fracPlaces;
          if (c == '0') s.fracZeros = s.fracPlaces;
        } else {
          ++s.intPlaces;
          if (c == '0') seenZero = true;
          // After the first '0' each further integer placeholder is required, '#' included, so
          // "0#" demands two digits.
          if (seenZero) ++s.intZeros;
        }
        break;
      case ',':
        if (!afterPoint && digitSeen) ++pendingCommas;
        break;
      case '.':
        if (!afterPoint) {
          s.scaleDown += pendingCommas;
          pendingCommas = 0;
          afterPoint = true;
          s.hasPoint = true;
        }
        break;
      case '%': ++s.percents; break;
      case 'E':
      case 'e': {
        size_t j = i + 1;
        bool plus = false;
        if (j < f.size() && (f[j] == '+' || f[j] == '-')) {
          plus = f[j] == '+';
          ++j;
        }
        // An 'e' is an exponent only when a '0' follows, directly or after a sign; otherwise it
        // stays literal text.
        if (j < f.size() && f[j] == '0') {
          s.exponent = true;
          s.expPlus = plus;
          s.expLetter = c;
          s.expMinDigits = 0;
          while (j < f.size() && f[j] == '0') {
            ++s.expMinDigits;
            ++j;
          }
          // Stops on the last zero because the loop's own increment moves past it.
          i = j - 1;
        }
        break;
      }
      default: break;
    }
  }
  // Without a point, trailing commas are still pending at the end of the section.
  if (!afterPoint) s.scaleDown += pendingCommas;
  return s;
}

// Renders digits through one custom section; `n` is already scaled and rounded.
std::string RenderCustom(const std::string& f, const CustomLayout& s, Digits n, bool withSign) {
  int shownExp = 0;
  if (s.exponent) {
    // The integer placeholders set how many digits stand before the point in exponent form: 1234
    // in "00.0E+0" has lead 2 and shows exponent 2, giving "12.3E+2".
    int lead = s.intPlaces > 0 ? s.intPlaces : 1;
    if (!n.IsZero()) {
      shownExp = n.exp - lead;
      n.exp = lead;
    }
  }
  // Integer digits, padded to the minimum count.
  std::string integer = n.exp > 0 ? IntegerPart(n) : "";
  // Required places are filled with leading zeros, so 5 in "000" becomes "005". With no required
  // place, a value below one has no integer digits at all.
  if (static_cast<int>(integer.size()) < s.intZeros)
    integer.insert(0, static_cast<size_t>(s.intZeros) - integer.size(), '0');
  std::string fraction = FractionPart(n, s.fracPlaces);
  // Trailing zeros are cut back only as far as the last '0' placeholder: 1.5 in "0.0#" makes "50"
  // and then "5".
  int fracShown = static_cast<int>(fraction.size());
  while (fracShown > s.fracZeros && fraction[static_cast<size_t>(fracShown - 1)] == '0') --fracShown;
  fraction.resize(static_cast<size_t>(fracShown));

  const int L = static_cast<int>(integer.size());
  std::string out = withSign ? "-" : "";
  // Emits integer digits [from, to) with group separators counted from the point.
  auto emit = [&](int from, int to) {
    for (int j = from; j < to; ++j) {
      if (s.grouping && j > 0 && (L - j) % 3 == 0) out.push_back(',');
      out.push_back(integer[static_cast<size_t>(j)]);
    }
  };
  int placeholder = 0;  // integer placeholders seen so far
  bool integerDone = false;
  bool afterPoint = false;
  size_t fracPos = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out.push_back(c);
      continue;
    }
    switch (c) {
      case '\\':
        if (i + 1 < f.size()) out.push_back(f[++i]);
        break;
      case '\'':
      case '"': quote = c; break;
      case '0':
      case '#':
        if (!afterPoint) {
          // Placeholder k takes digit L - P + k; the first one also takes every digit before.
          int idx = L - s.intPlaces + placeholder;
          // With more digits than placeholders the surplus comes out at the first one: 12345 in
          // "##-##" has idx 1 there, so "12" is emitted at once and the result is "123-45". With
          // fewer digits, idx is negative and the placeholder prints nothing.
          if (placeholder == 0) emit(0, std::max(0, idx + 1));
          else if (idx >= 0) emit(idx, idx + 1);
          ++placeholder;
          if (placeholder == s.intPlaces) integerDone = true;
        } else if (fracPos < fraction.size()) {
          out.push_back(fraction[fracPos++]);
        }
        break;
      case ',': break;
      case '.':
        if (!afterPoint) {
          afterPoint = true;
          // With no placeholder before the point, the integer digits are still printed ahead of
          // it: 12.5 in ".00" gives "12.50".
          if (!integerDone && s.intPlaces == 0) emit(0, L);
          integerDone = true;
          // The point is dropped when no fraction digit is left, so 3 in "0.##" prints "3".
          if (!fraction.empty()) out.push_back('.');
        } else {
          out.push_back(c);
        }
        break;
      case 'E':
      case 'e':
        if (s.exponent) {
          size_t j = i + 1;
          if (j < f.size() && (f[j] == '+' || f[j] == '-')) ++j;
          while (j < f.size() && f[j] == '0') ++j;
          i = j - 1;
          out += ExponentText(shownExp, s.expMinDigits, s.expPlus, s.expLetter);
        } else {
          out.push_back(c);
        }
        break;
      // Literal characters pass through, and so does '%', whose factor of 100 is already in the
      // digits.
      default: out.push_back(c); break;
    }
  }
  return out;
}

// Sections are chosen by sign and by the rounded result. An absent or empty second section sends
// negatives to the first one with a minus sign; a section written for negatives supplies its own
// marks, so -5 in "0;(0)" gives "(5)".
std::string Custom(Digits n, std::string_view format) {
  std::vector<std::string> sections = Sections(format);
  bool negative = n.negative && !n.IsZero();
  bool useNegSection = negative && sections.size() >= 2 && !sections[1].empty();
  std::string section = useNegSection ? sections[1] : sections[0];
  auto prepare = [](Digits v, const CustomLayout& s) {
    // Scaling only moves the decimal point: a percent sign adds 2 to exp, and a scaling comma
    // subtracts 3, so no precision is lost.
    v.exp += 2 * s.percents - 3 * s.scaleDown;
    if (v.IsZero()) v.exp = 0;
    // Exponent form keeps a fixed number of significant digits; otherwise the cut is counted from
    // the decimal point.
    int keep = s.exponent ? (s.intPlaces > 0 ? s.intPlaces : 1) + s.fracPlaces : v.exp + s.fracPlaces;
    RoundAt(v, keep, Tie::AwayFromZero);
    return v;
  };
  CustomLayout layout = Analyse(section);
  Digits rounded = prepare(n, layout);
  // The test is on the rounded value, so 0.01 in "0.0;-0.0;zero" prints "zero". The third section
  // then starts again from the unrounded digits, since its own scaling and places may differ.
  if (rounded.IsZero() && sections.size() >= 3 && !sections[2].empty()) {
    layout = Analyse(sections[2]);
    return RenderCustom(sections[2], layout, prepare(n, layout), false);
  }
  bool sign = negative && !useNegSection && !rounded.IsZero();
  return RenderCustom(section, layout, rounded, sign);
}

// ---- standard formats ----------------------------------------------------------------------

struct Standard {
  char letter = 0;
  int precision = -1;
};

// A one-letter format with an optional precision of up to two digits, or nullopt (custom).
std::optional<Standard> ParseStandard(std::string_view f) {
  // An empty format means general form. Precision -1 marks "not given", which FormatStandard must
  // tell apart from an explicit 0.
  if (f.empty()) return Standard{'G', -1};
  char c = f[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  if (f.size() > 3) return std::nullopt;
  int p = -1;
  if (f.size() > 1) {
    p = 0;
    for (size_t i = 1; i < f.size(); ++i) {
      // A letter followed by a non-digit is no standard format, so short text such as "abc" is
      // handled as a custom one.
      if (f[i] < '0' || f[i] > '9') return std::nullopt;
      p = p * 10 + (f[i] - '0');
    }
  }
  return Standard{c, p};
}

enum class Source { Double, Float, Decimal, Integer };

std::string WarnBadFormat(std::string_view format, std::string general) {
  log::Warning("[Format] unsupported number format \"{}\"; the general form is used", format);
  return general;
}

// Takes two digit strings: `exact` for forms that round to a requested place, `general` for those
// that print the value as it is. For binary sources the first is the full expansion and the second
// the shortest round-trip digits.
std::string FormatStandard(const Standard& st, Source source, const Digits& exact, const Digits& general,
                           int generalLimit, std::string_view format) {
  // Binary values have been expanded in full, so a half seen here is a real half and goes to even;
  // decimals and integers round halves away from zero.
  Tie tie = (source == Source::Double || source == Source::Float) ? Tie::Even : Tie::AwayFromZero;
  // Clearing bit 0x20 makes an ASCII letter upper case; ParseStandard lets nothing but letters
  // through.
  char upper = static_cast<char>(st.letter & ~0x20);
  auto precisionOr = [&](int d) { return st.precision >= 0 ? st.precision : d; };
  switch (upper) {
    case 'N': return Fixed(exact, precisionOr(2), true, tie);
    case 'F': return Fixed(exact, precisionOr(2), false, tie);
    case 'E': return Scientific(exact, precisionOr(6), st.letter, tie);
    case 'P': {
      Digits p = exact;
      // Multiplies by 100 by moving the point: 0.1234 with the default two places gives "12.34 %".
      if (!p.IsZero()) p.exp += 2;
      return Fixed(p, precisionOr(2), true, tie) + " %";
    }
    case 'D':
      if (source == Source::Integer) {
        std::string digits = IntegerPart(exact);
        if (exact.IsZero()) digits = "0";
        if (static_cast<int>(digits.size()) < st.precision)
          digits.insert(0, static_cast<size_t>(st.precision) - digits.size(), '0');
        // The sign is added after padding, so it does not count towards the precision: -42 with
        // "D5" gives "-00042".
        return (exact.negative ? "-" : "") + digits;
      }
      return WarnBadFormat(format, General(general, generalLimit));
    case 'G':
      // The precision is both the digit count and the limit for fixed notation: 1234.5 with "G3"
      // gives "1.23E+03". "G0" falls through to the form without a precision.
      if (st.precision > 0) {
        Digits g = exact;
        RoundAt(g, st.precision, tie);
        return General(g, st.precision, st.letter == 'g' ? 'e' : 'E');
      }
      return General(general, generalLimit, st.letter == 'g' ? 'e' : 'E');
    case 'R': return General(general, generalLimit);
    default: return WarnBadFormat(format, General(general, generalLimit));
  }
}

}  // namespace

std::string ToString(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Shortest digits can run to 17 places, so 0.1 + 0.2 prints as "0.30000000000000004"; the 15
  // affects only the switch to exponent form.
  return General(ShortestDigits(value), 15);
}

std::string ToString(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The digits are the shortest for a float, not for the widened double, so 0.1f prints as "0.1".
  return General(ShortestDigits(value), 7);
}

// Rounds to 15 significant digits first, which hides binary noise: 0.1 + 0.2 prints as "0.3". The
// text may therefore not read back as the same double.
std::string ToStringG15(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return General(SignificantDigits(value, 15), 15);
}

std::string Format(double value, std::string_view format) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (auto st = ParseStandard(format)) {
    Digits exact = ExactDigits(value);
    return FormatStandard(*st, Source::Double, exact, ShortestDigits(value), 15, format);
  }
  // Custom formats start from 15 significant digits, standard ones from the exact value, and the
  // two can differ: 2.675 is stored slightly below its written value, so "F2" gives "2.67" while
  // "0.00" sees "2675" and gives "2.68".
  return Custom(SignificantDigits(value, 15), format);
}

std::string Format(float value, std::string_view format) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (auto st = ParseStandard(format)) {
    // Widening to double is exact, so these are the float's own digits.
    Digits exact = ExactDigits(static_cast<double>(value));
    return FormatStandard(*st, Source::Float, exact, ShortestDigits(value), 7, format);
  }
  return Custom(SignificantDigits(static_cast<double>(value), 7), format);
}

std::string Format(const Decimal& value, std::string_view format) {
  Digits digits = DecimalDigits(value);
  if (auto st = ParseStandard(format)) {
    char upper = static_cast<char>(st->letter & ~0x20);
    // The general form without a precision is left to Decimal's own ToString, since Digits drops
    // trailing zeros.
    if ((upper == 'G' && st->precision <= 0) || upper == 'R') return value.ToString();
    return FormatStandard(*st, Source::Decimal, digits, digits, 29, format);
  }
  return Custom(digits, format);
}

std::string Format(int64_t value, std::string_view format) {
  Digits digits = IntegerDigits(value);
  if (auto st = ParseStandard(format)) {
    char upper = static_cast<char>(st->letter & ~0x20);
    if (upper == 'X') {
      char buf[32];
      // The cast gives negative numbers their 64-bit two's complement form, so -1 prints as
      // sixteen f digits.
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(value), 16);
      std::string hex(buf, r.ptr);
      if (st->letter == 'X')
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (static_cast<int>(hex.size()) < st->precision)
        hex.insert(0, static_cast<size_t>(st->precision) - hex.size(), '0');
      return hex;
    }
    if ((upper == 'G' && st->precision <= 0) || upper == 'R') return std::to_string(value);
    // An int64_t has at most 19 digits, so with limit 19 the general form does not switch to an
    // exponent.
    return FormatStandard(*st, Source::Integer, digits, digits, 19, format);
  }
  return Custom(digits, format);
}

double RoundToEven(double value, int digits) {
  if (!std::isfinite(value)) return value;
  digits = std::clamp(digits, 0, 15);
  // nearbyint follows the current floating-point rounding mode; the halves-to-even result relies
  // on the default mode being set.
  if (digits == 0) return std::nearbyint(value);
  double p = std::pow(10.0, digits);
  return std::nearbyint(value * p) / p;
}

double RoundAwayFromZero(double value, int digits) {
  if (!std::isfinite(value)) return value;
  digits = std::clamp(digits, 0, 15);
  double p = std::pow(10.0, digits);
  double scaled = value * p;
  double r = std::trunc(scaled);
  // trunc moves towards zero, so a remainder of half or more needs one step outwards in the
  // direction of the sign: -2.5 truncates to -2 and becomes -3.
  if (std::fabs(scaled - r) >= 0.5) r += scaled < 0 ? -1 : 1;
  return r / p;
}

// Copies the accepted characters into `clean` without sign or group separators and lets from_chars
// convert them. Anything left over makes the result nullopt, so "12px" is rejected.
std::optional<double> ParseDouble(std::string_view text) {
  size_t i = 0, n = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < n && space(text[i])) ++i;
  while (n > i && space(text[n - 1])) --n;
  std::string_view body = text.substr(i, n - i);
  bool negative = false;
  std::string_view rest = body;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest == "Infinity" || rest == "∞")
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (rest == "NaN" && !negative) return std::numeric_limits<double>::quiet_NaN();
  // Digits with group separators in the integer part, an optional fraction and exponent.
  std::string clean;
  size_t j = 0;
  bool intDigit = false, anyDigit = false;
  for (; j < rest.size(); ++j) {
    char c = rest[j];
    if (c >= '0' && c <= '9') {
      clean.push_back(c);
      intDigit = anyDigit = true;
    } else if (c == ',' && intDigit) {
      continue;
    } else {
      break;
    }
  }
  if (j < rest.size() && rest[j] == '.') {
    clean.push_back('.');
    for (++j; j < rest.size() && rest[j] >= '0' && rest[j] <= '9'; ++j) {
      clean.push_back(rest[j]);
      anyDigit = true;
    }
  }
  // Rejects empty text, a lone sign and a lone point, and guarantees that `clean` is not empty
  // below.
  if (!anyDigit) return std::nullopt;
  if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
    clean.push_back('e');
    ++j;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) clean.push_back(rest[j++]);
    bool expDigit = false;
    for (; j < rest.size() && rest[j] >= '0' && rest[j] <= '9'; ++j) {
      clean.push_back(rest[j]);
      expDigit = true;
    }
    if (!expDigit) return std::nullopt;
  }
  if (j != rest.size()) return std::nullopt;
  if (clean.front() == '.') clean.insert(clean.begin(), '0');
  double out = 0;
  auto r = std::from_chars(clean.data(), clean.data() + clean.size(), out);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero.
    bool big = clean.find("e-") == std::string::npos;
    out = big ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) {
    return std::nullopt;
  }
  // The sign is applied last because `clean` holds only the magnitude; "-0" thus yields negative
  // zero.
  return negative ? -out : out;
}

// Stricter than ParseDouble: only spaces are trimmed, group separators are refused, and a number
// outside the int64_t range gives nullopt instead of a clamped value.
std::optional<int64_t> ParseInt64(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  std::string_view body = text.substr(i, n - i);
  // from_chars takes a minus sign itself but no plus.
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  int64_t out = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), out);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
  return out;
}

}  // namespace engine
