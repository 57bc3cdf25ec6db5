#pragma once
// An exact decimal number: a 96-bit unsigned mantissa, a sign and a scale of 0..28 decimal
// places (value = mantissa / 10^scale). The scale is part of the value's identity as text:
// 12.50 keeps its two places ("12.50") although it equals 12.5. Money amounts of the slot
// engine and the rolling number labels use it so sums and steps never drift.
//
// Arithmetic keeps as many places as fit, rounding half to even when a result has more digits
// than 96 bits hold (as the platform decimal does); a result too large for 96 bits at scale 0
// throws std::overflow_error, division by zero std::domain_error. Text is always invariant:
// "." as decimal separator, "," as group separator, never the machine's locale.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How a value that lies between two results is rounded.
enum class MidpointRounding : int32_t {
  /// Halves go to the even neighbour (banker's rounding); other values to the nearest.
  ToEven = 0,
  /// Halves go away from zero; other values to the nearest.
  AwayFromZero = 1,
  /// Always toward zero (truncation).
  ToZero = 2,
  /// Always down.
  ToNegativeInfinity = 3,
  /// Always up.
  ToPositiveInfinity = 4,
};

/// An exact decimal number with a 96-bit mantissa and a scale of 0..28.
class Decimal {
 public:
  /// Largest scale (decimal places).
  static constexpr int kMaxScale = 28;

  /// Zero with scale 0.
  constexpr Decimal() = default;
  /// An integer (scale 0).
  Decimal(int value) : Decimal(static_cast<long long>(value)) {}                // NOLINT(google-explicit-constructor)
  Decimal(long value) : Decimal(static_cast<long long>(value)) {}               // NOLINT(google-explicit-constructor)
  Decimal(long long value);                                                     // NOLINT(google-explicit-constructor)
  Decimal(unsigned value) : Decimal(static_cast<unsigned long long>(value)) {}  // NOLINT
  Decimal(unsigned long value) : Decimal(static_cast<unsigned long long>(value)) {}  // NOLINT
  Decimal(unsigned long long value);  // NOLINT(google-explicit-constructor)

  /// mantissa / 10^scale with a sign; false when the mantissa needs more than 96 bits or the
  /// scale is outside 0..28.
  static bool FromParts(unsigned __int128 mantissa, int scale, bool negative, Decimal& out);
  /// A double rounded to `significantDigits` (1..17; 15 as the platform converts doubles),
  /// trailing zeros dropped. Throws std::overflow_error for NaN, infinities and values of
  /// 2^96 or more; values below 1e-28 give zero.
  static Decimal FromDouble(double value, int significantDigits = 15);
  /// A float rounded to 7 significant digits (the platform's float conversion).
  static Decimal FromFloat(float value) { return FromDouble(static_cast<double>(value), 7); }

  /// Parses invariant text: optional spaces, sign, digits with optional "," group separators,
  /// optional "." and fraction, optional exponent ("1.5E3", "2e-2"), optional spaces. Digits
  /// beyond what 96 bits and 28 places hold are rounded half to even. Nullopt when the text is
  /// not a number or too large.
  static std::optional<Decimal> Parse(std::string_view text);
  /// Parse, with the result in `out`; false (out unchanged) when it fails.
  static bool TryParse(std::string_view text, Decimal& out);

  /// The value as plain invariant text keeping the scale ("12.50", "-0.003", "1500.0").
  std::string ToString() const;
  /// The nearest double.
  double ToDouble() const;
  /// The integer part (toward zero); throws std::overflow_error outside the int64 range.
  int64_t ToInt64() const;
  /// The integer part (toward zero); throws std::overflow_error outside the int32 range.
  int32_t ToInt32() const;

  /// Decimal places of the representation.
  int Scale() const { return scale_; }
  /// The 96-bit mantissa.
  unsigned __int128 Mantissa() const;
  /// True for a negative non-zero value.
  bool IsNegative() const { return negative_ && !IsZero(); }
  bool IsZero() const { return lo_ == 0 && mid_ == 0 && hi_ == 0; }

  /// Rounded to `decimals` places (0..28) by `mode`; a value with fewer places keeps its scale.
  Decimal Round(int decimals = 0, MidpointRounding mode = MidpointRounding::ToEven) const;
  /// The integer part (toward zero), scale 0.
  Decimal Truncate() const { return Round(0, MidpointRounding::ToZero); }
  /// The largest integer not above the value.
  Decimal Floor() const { return Round(0, MidpointRounding::ToNegativeInfinity); }
  /// The smallest integer not below the value.
  Decimal Ceiling() const { return Round(0, MidpointRounding::ToPositiveInfinity); }
  /// The value with exactly `places` decimals (0..28): further decimals cut off (no rounding),
  /// missing ones padded with zeros ("12.3456" -> "12.34", "12" -> "12.00").
  Decimal Cut(int places) const;
  /// The same value with trailing zero decimals removed ("12.50" -> "12.5", "3.00" -> "3").
  Decimal Normalized() const;
  /// The absolute value.
  Decimal Abs() const;

  Decimal operator-() const;
  Decimal operator+(const Decimal& o) const;
  Decimal operator-(const Decimal& o) const;
  Decimal operator*(const Decimal& o) const;
  /// Quotient with as many places as fit (exact when it terminates): 1/4 = 0.25, 1/3 has 28.
  Decimal operator/(const Decimal& o) const;
  /// Remainder with the dividend's sign.
  Decimal operator%(const Decimal& o) const;
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
  Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

  /// Numeric comparison: 12.50 == 12.5.
  bool operator==(const Decimal& o) const { return Compare(*this, o) == 0; }
  std::strong_ordering operator<=>(const Decimal& o) const {
    int c = Compare(*this, o);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
  /// -1, 0 or 1.
  static int Compare(const Decimal& a, const Decimal& b);

  /// Largest and smallest values (±79228162514264337593543950335).
  static Decimal MaxValue();
  static Decimal MinValue();

 private:
  uint32_t lo_ = 0, mid_ = 0, hi_ = 0;
  uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace engine
