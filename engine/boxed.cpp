/*
 * Turns boxed values into numbers, flags and type names. Each conversion branches on the kind
 * recorded at boxing time and reads the matching numeric member or, for text, hands the stored
 * string to a parser. An empty box gives zero or false, and a kind with no numeric meaning ends in
 * FailType. The integer conversions share one template, so range checks and rounding agree between
 * 32 and 64 bits; the floating ones turn too large a value into infinity instead of throwing. The
 * Fail helpers throw ConversionError and never return, so a call to one ends the conversion.
 */
#include "engine/boxed.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view kWhite = " \t\n\v\f\r";

std::string_view Trim(std::string_view s) {
  const auto begin = s.find_first_not_of(kWhite);
  // Empty or all-blank input has no first non-blank, so it must leave here, before the subtraction
  // below would work on npos.
  if (begin == std::string_view::npos) return {};
  const auto end = s.find_last_not_of(kWhite);
  return s.substr(begin, end - begin + 1);
}

// The text as it appears in an error message: quoted, cut short when long.
std::string Quote(std::string_view text) {
  constexpr std::size_t kMax = 64;
  if (text.size() <= kMax) return fmt::format("\"{}\"", text);
  return fmt::format("\"{}...\"", text.substr(0, kMax));
}

// Folds ASCII letters only and ignores the locale, so the accepted words are the same on every
// machine.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void FailText(std::string_view text, std::string_view target) {
  throw ConversionError(fmt::format("Cannot convert text {} to {}: not a valid number", Quote(text), target));
}

template <class V>
[[noreturn]] void FailRange(V value, std::string_view target) {
  throw ConversionError(fmt::format("Value {} is out of range for {}", value, target));
}

[[noreturn]] void FailType(const Boxed& value, std::string_view target) {
  throw ConversionError(fmt::format("Cannot convert a value of type {} to {}", value.TypeName(), target));
}

// Rounds to the nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x) {
  const double r = std::round(x);
  // std::round sends ties away from zero, so exact halves are redone at half scale: 2.5 / 2 = 1.25
  // rounds to 1 and doubles to 2, while 3.5 / 2 = 1.75 rounds to 2 and doubles to 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return r;
}

// Integer text: optional blanks, an optional sign, decimal digits, optional blanks.
template <class I>
I ParseInteger(std::string_view raw, std::string_view target) {
  std::string_view s = Trim(raw);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Catches blank text and a lone sign. The errors quote raw rather than s, so the message shows
  // the text as it was given.
  if (s.empty()) FailText(raw, target);
  // Checking the digits first refuses a second sign, group separators and fractions, and leaves
  // overflow of 64 bits as the one way from_chars can still fail.
  for (char c : s) {
    if (c < '0' || c > '9') FailText(raw, target);
  }
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec == std::errc::result_out_of_range) {
    throw ConversionError(fmt::format("Text {} is out of range for {}", Quote(raw), target));
  }
  if (ec != std::errc() || ptr != s.data() + s.size()) FailText(raw, target);
  // The negative side reaches one further than the positive: for 32 bits, "-2147483648" passes and
  // "2147483648" does not.
  const uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<I>::max()) + 1
                                  : static_cast<uint64_t>(std::numeric_limits<I>::max());
  if (magnitude > limit) throw ConversionError(fmt::format("Text {} is out of range for {}", Quote(raw), target));
  // Negating magnitude - 1 and then subtracting 1 reaches the lowest int64_t without overflow. For
  // "-0" the unsigned subtraction wraps, the cast gives -1, and -(-1) - 1 is 0 again.
  if (negative) return static_cast<I>(-static_cast<int64_t>(magnitude - 1) - 1);
  return static_cast<I>(magnitude);
}

// Floating text: optional blanks and sign, digits with optional ',' group separators in the
// integer part, an optional fraction and exponent, optional blanks; or Infinity / NaN in any
// letter case. Too large a value gives infinity, too small a value gives zero.
template <class F>
F ParseFloating(std::string_view raw, std::string_view target) {
  std::string_view s = Trim(raw);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The sign is kept apart and multiplied in at the end because from_chars does not accept a
  // leading plus. "-0" therefore gives negative zero.
  const F sign = negative ? F(-1) : F(1);
  if (EqualsNoCase(s, "infinity")) return sign * std::numeric_limits<F>::infinity();
  if (EqualsNoCase(s, "nan")) return std::numeric_limits<F>::quiet_NaN();

  std::string clean;
  clean.reserve(s.size());
  std::size_t i = 0;
  int int_digits = 0;      // digits of the integer part from the first non-zero one
  int lead_zero_frac = 0;  // zeros after the point before the first non-zero digit
  bool seen_nonzero = false;
  int digits = 0;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ','); ++i) {
    // Separators are dropped, not copied, so "1,234.5" becomes "1234.5". Group sizes are not
    // checked: "1,2" reads as 12. A comma before the first digit is refused.
    if (s[i] == ',') {
      if (digits == 0) FailText(raw, target);
      continue;
    }
    ++digits;
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++int_digits;
    clean.push_back(s[i]);
  }
  if (i < s.size() && s[i] == '.') {
    clean.push_back('.');
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      ++digits;
      if (!seen_nonzero) {
        if (s[i] == '0') ++lead_zero_frac;
        else seen_nonzero = true;
      }
      clean.push_back(s[i]);
    }
  }
  // One digit on either side of the point is enough, so "5." and ".5" pass while "." and blank
  // text fail.
  if (digits == 0) FailText(raw, target);
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    const std::size_t exp_start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean.push_back(s[i]);
    if (i == exp_start) FailText(raw, target);
    exponent = std::strtol(clean.c_str() + clean.find('e') + 1, nullptr, 10);
  }
  // Leftover characters, such as a comma in the fraction or a second point, are refused here.
  if (i != s.size()) FailText(raw, target);

  F value{};
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
  // from_chars reports overflow and underflow with the same error. "1e400" has order 1 + 400 and
  // becomes infinity; "0.001e-400" has two leading zeros, so order -2 - 400, and becomes zero.
  if (ec == std::errc::result_out_of_range) {
    // Order of magnitude of the text decides between overflow and underflow.
    const long order = (int_digits > 0 ? int_digits : -lead_zero_frac) + exponent;
    return order > 0 ? sign * std::numeric_limits<F>::infinity() : sign * F(0);
  }
  if (ec != std::errc() || ptr != clean.data() + clean.size()) FailText(raw, target);
  return sign * value;
}

template <class I>
I FloatingToInteger(double v, std::string_view target) {
  if (std::isnan(v)) FailRange(v, target);
  const double r = RoundHalfEven(v);
  // Both limits are powers of two, exact in a double: the range is [-2^(n-1), 2^(n-1)).
  const double lo = static_cast<double>(std::numeric_limits<I>::min());
  const double hi = -lo;
  // The test runs on the rounded value. For 32 bits, 2147483647.5 rounds to 2147483648 and is
  // refused, while -2147483648.5 rounds to -2147483648 and passes. Casting an out-of-range double
  // would be undefined.
  if (!(r >= lo && r < hi)) FailRange(v, target);
  return static_cast<I>(r);
}

}  // namespace

std::string Boxed::TypeName() const {
  if (!HasValue()) return "empty";
  // Gives text a short name instead of the long demangled name of std::string.
  if (kind_ == Kind::Text) return "string";
  const std::type_info& t = Type();
  int status = 0;
  // The demangled buffer comes from malloc, so it is copied into a string and then released with
  // free, which also accepts the null left by a failure.
  char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name != nullptr) ? std::string(name) : std::string(t.name());
  std::free(name);
  return out;
}

// Takes the numeric members as arguments because only the public conversions are friends of Boxed.
// The kind decides which of s, u and f is used.
template <class I>
static I ToInteger(const Boxed& value, Boxed::Kind kind, int64_t s, uint64_t u, double f, std::string_view target) {
  switch (kind) {
    case Boxed::Kind::None: return 0;
    case Boxed::Kind::Bool: return static_cast<I>(s);
    case Boxed::Kind::Signed:
      // in_range compares by value across signedness, so an unsigned 3000000000 is refused for
      // Int32 instead of wrapping to a negative number.
      if (!std::in_range<I>(s)) FailRange(s, target);
      return static_cast<I>(s);
    case Boxed::Kind::Unsigned:
      if (!std::in_range<I>(u)) FailRange(u, target);
      return static_cast<I>(u);
    case Boxed::Kind::Floating: return FloatingToInteger<I>(f, target);
    // Store sets Text only together with a std::string. A string held as a shared record has kind
    // Other and is refused, not parsed.
    case Boxed::Kind::Text: return ParseInteger<I>(*value.As<std::string>(), target);
    case Boxed::Kind::Other: break;
  }
  FailType(value, target);
}

int32_t ToInt32(const Boxed& value) {
  return ToInteger<int32_t>(value, value.kind_, value.int_, value.uint_, value.float_, "Int32");
}

int64_t ToInt64(const Boxed& value) {
  return ToInteger<int64_t>(value, value.kind_, value.int_, value.uint_, value.float_, "Int64");
}

double ToDouble(const Boxed& value) {
  switch (value.kind_) {
    case Boxed::Kind::None: return 0.0;
    case Boxed::Kind::Bool:
    // Integers beyond 2^53 round to the nearest double: 9007199254740993 becomes 9007199254740992.
    case Boxed::Kind::Signed: return static_cast<double>(value.int_);
    case Boxed::Kind::Unsigned: return static_cast<double>(value.uint_);
    case Boxed::Kind::Floating: return value.float_;
    case Boxed::Kind::Text: return ParseFloating<double>(*value.As<std::string>(), "Double");
    case Boxed::Kind::Other: break;
  }
  FailType(value, "Double");
}

float ToFloat(const Boxed& value) {
  switch (value.kind_) {
    case Boxed::Kind::None: return 0.0f;
    case Boxed::Kind::Bool:
    // Goes straight from the integer to float, so the value is rounded once and not a second time
    // on the way through double.
    case Boxed::Kind::Signed: return static_cast<float>(value.int_);
    case Boxed::Kind::Unsigned: return static_cast<float>(value.uint_);
    case Boxed::Kind::Floating: {
      const double d = value.float_;
      // From the largest float plus half a step on, the value rounds to infinity.
      constexpr double kFloatOverflow = 3.4028235677973366e38;
      // A finite double beyond the float range has no defined cast, so infinity is chosen by hand;
      // 1e39 gives the same result as the text "1e39". Infinities and NaN go on to the plain cast.
      if (std::isfinite(d) && std::fabs(d) >= kFloatOverflow) {
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      }
      return static_cast<float>(d);
    }
    case Boxed::Kind::Text: return ParseFloating<float>(*value.As<std::string>(), "Single");
    case Boxed::Kind::Other: break;
  }
  FailType(value, "Single");
}

bool ToBool(const Boxed& value) {
  switch (value.kind_) {
    case Boxed::Kind::None: return false;
    case Boxed::Kind::Bool:
    case Boxed::Kind::Signed: return value.int_ != 0;
    case Boxed::Kind::Unsigned: return value.uint_ != 0;
    case Boxed::Kind::Floating: return value.float_ != 0.0;  // NaN counts as true
    case Boxed::Kind::Text: {
      const std::string& text = *value.As<std::string>();
      const std::string_view t = Trim(text);
      // Only the two words count: numeric text such as "1" or "0" throws, although the numbers 1
      // and 0 convert.
      if (EqualsNoCase(t, "true")) return true;
      if (EqualsNoCase(t, "false")) return false;
      throw ConversionError(
          fmt::format("Cannot convert text {} to Boolean: expected \"true\" or \"false\"", Quote(text)));
    }
    case Boxed::Kind::Other: break;
  }
  FailType(value, "Boolean");
}

}  // namespace engine
