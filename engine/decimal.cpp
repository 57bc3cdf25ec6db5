/*
 * Does decimal arithmetic by widening 96-bit mantissas to 256-bit integers, computing there, and
 * squeezing the result back into 96 bits and 28 places. Addition, remainder and comparison first
 * bring both operands to the larger scale; multiplication adds the scales; division grows digits
 * out of the remainder. Arithmetic results and non-zero parsed text normally leave through
 * Normalize, which decides how many digits to drop and has DivPow10Round do the rounding. Several
 * wide helpers discard bits past the top limb, so callers must keep operands small enough: a
 * mantissa times 10^28 stays below 2^190.
 */
#include "engine/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

// A 256-bit unsigned integer: room for a product of two mantissas scaled by any power of ten
// the arithmetic needs (a 96-bit value times 10^56 stays below 2^283 only with care, so every
// caller keeps its operands within 10^77).
struct U256 {
  std::array<uint64_t, 4> w{};  // little-endian limbs

  static U256 From(unsigned __int128 v) {
    U256 r;
    r.w[0] = static_cast<uint64_t>(v);
    r.w[1] = static_cast<uint64_t>(v >> 64);
    return r;
  }
  bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool Fits96() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
  unsigned __int128 Low128() const { return (static_cast<unsigned __int128>(w[1]) << 64) | w[0]; }
  bool IsOdd() const { return (w[0] & 1) != 0; }

  // *this *= m; returns false on overflow past 256 bits.
  bool MulSmall(uint64_t m) {
    unsigned __int128 carry = 0;
    for (auto& limb : w) {
      // The largest limb product plus the largest carry is still below 2^128, so this sum cannot
      // overflow.
      unsigned __int128 p = static_cast<unsigned __int128>(limb) * m + carry;
      limb = static_cast<uint64_t>(p);
      carry = p >> 64;
    }
    return carry == 0;
  }
  // *this /= d; returns the remainder.
  uint64_t DivSmall(uint64_t d) {
    unsigned __int128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      unsigned __int128 cur = (rem << 64) | w[i];
      w[i] = static_cast<uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint64_t>(rem);
  }
  bool AddSmall(uint64_t v) {
    for (auto& limb : w) {
      uint64_t before = limb;
      limb += v;
      // An unsigned sum smaller than its old value has wrapped, which means a carry of exactly 1
      // into the next limb; otherwise the addition is finished.
      if (limb >= before) return true;
      v = 1;
    }
    return false;
  }
  static int Cmp(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
  }
  // A carry out of the top limb is dropped, so the sum must stay below 2^256.
  static U256 Add(const U256& a, const U256& b) {
    U256 r;
    unsigned __int128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned __int128 s = static_cast<unsigned __int128>(a.w[i]) + b.w[i] + carry;
      r.w[i] = static_cast<uint64_t>(s);
      carry = s >> 64;
    }
    return r;
  }
  // a - b for a >= b.
  static U256 Sub(const U256& a, const U256& b) {
    U256 r;
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t bi = b.w[i] + borrow;
      // Two cases borrow from the next limb: the limb of b plus the borrow wrapped to 0, or it
      // exceeds the limb of a. Testing only the second would miss a limb of all ones with a borrow
      // coming in.
      uint64_t carryOut = (bi < borrow) || (a.w[i] < bi) ? 1 : 0;
      r.w[i] = a.w[i] - bi;
      borrow = carryOut;
    }
    return r;
  }
  // Schoolbook multiplication that keeps only the low 256 bits. The inner loop stops at the top
  // limb, so a larger product is silently truncated.
  static U256 Mul(const U256& a, const U256& b) {
    U256 r;
    for (int i = 0; i < 4; ++i) {
      unsigned __int128 carry = 0;
      for (int j = 0; i + j < 4; ++j) {
        unsigned __int128 p = static_cast<unsigned __int128>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
        r.w[i + j] = static_cast<uint64_t>(p);
        carry = p >> 64;
      }
    }
    return r;
  }
  int Bits() const {
    // Zero needs its own return because __builtin_clzll is undefined for 0. For 2^64 the limb at
    // index 1 is 1 with 63 leading zeros, giving 64 + 64 - 63 = 65 bits.
    for (int i = 3; i >= 0; --i)
      if (w[i] != 0) return i * 64 + 64 - __builtin_clzll(w[i]);
    return 0;
  }
  bool Bit(int i) const { return ((w[i / 64] >> (i % 64)) & 1) != 0; }
  void ShiftLeft1() {
    for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
    w[0] <<= 1;
  }
  // Long division: q = a / b, r = a % b (b != 0).
  static void DivMod(const U256& a, const U256& b, U256& q, U256& r) {
    // Both outputs are cleared before the inputs are read, so q and r must not be the same objects
    // as a or b.
    q = U256{};
    r = U256{};
    for (int i = a.Bits() - 1; i >= 0; --i) {
      r.ShiftLeft1();
      if (a.Bit(i)) r.w[0] |= 1;
      // The remainder is below b before each step, so after doubling it and adding one bit a
      // single subtraction is enough to bring it below b again.
      if (Cmp(r, b) >= 0) {
        r = Sub(r, b);
        q.w[i / 64] |= uint64_t{1} << (i % 64);
      }
    }
  }
  static U256 Pow10(int k) {
    U256 r = From(1);
    // 10^19 is the largest power of ten that fits 64 bits. For k = 45 this multiplies twice and
    // leaves 7 for the table, whose last index is 18. The overflow result is ignored, so k must
    // not exceed 77.
    for (; k >= 19; k -= 19) r.MulSmall(10000000000000000000ull);
    static constexpr uint64_t kSmall[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull};
    r.MulSmall(kSmall[k]);
    return r;
  }
};

// Divides m by 10^k and rounds the quotient by `mode`; `sticky` says that non-zero digits
// were already dropped below m's last digit.
U256 DivPow10Round(const U256& m, int k, MidpointRounding mode, bool negative, bool sticky) {
  U256 q, r;
  if (k == 0) {
    q = m;
  } else {
    U256::DivMod(m, U256::Pow10(k), q, r);
  }
  bool inexact = !r.IsZero() || sticky;
  // An exact quotient is returned unchanged in every mode, so the directed modes below move only
  // values that really lost something.
  if (!inexact) return q;
  int half = 0;  // compare of the dropped part with one half
  if (k == 0) {
    half = -1;  // only sticky digits below: less than a half
  } else {
    // Doubling the remainder compares it with one half without a fraction: 2.5 cut to 0 places
    // leaves 5, and 10 against 10 is a tie, which ToEven settles as 2.
    U256 twice = U256::Add(r, r);
    half = U256::Cmp(twice, U256::Pow10(k));
    // Digits lost earlier push an apparent tie just above the half.
    if (half == 0 && sticky) half = 1;
  }
  bool up = false;
  switch (mode) {
    case MidpointRounding::ToEven: up = half > 0 || (half == 0 && q.IsOdd()); break;
    case MidpointRounding::AwayFromZero: up = half >= 0; break;
    case MidpointRounding::ToZero: up = false; break;
    case MidpointRounding::ToNegativeInfinity: up = negative; break;
    case MidpointRounding::ToPositiveInfinity: up = !negative; break;
  }
  if (up) q.AddSmall(1);
  return q;
}

}  // namespace

// Builds a decimal from a wide mantissa, dropping digits (half to even) until it fits 96 bits
// and 28 places. Throws std::overflow_error when even scale 0 does not fit.
static Decimal Normalize(U256 m, int scale, bool negative, bool sticky = false) {
  // Scale 30 starts by dropping 2 digits, while scales up to 28 lose digits only if the mantissa
  // is too wide. Trailing zeros are kept: 1.5 * 1.50 gives 2.250.
  int drop = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
  // Estimate the digits to drop from the bit length, then correct.
  while (true) {
    // Each pass divides the original m, not the previous quotient, so the value is rounded only
    // once. Rounding in stages could turn 3.46 into 3.5 and then 4, where one step gives 3.
    U256 q = DivPow10Round(m, drop, MidpointRounding::ToEven, negative, sticky);
    if (q.Fits96()) {
      if (scale - drop < 0) throw std::overflow_error("decimal overflow");
      Decimal out;
      Decimal::FromParts(q.Low128(), scale - drop, negative, out);
      return out;
    }
    // No decimal places are left to give up, so the integer part itself is wider than 96 bits. A
    // round-up that carries to 2^96 also lands here when the scale is used up.
    if (scale - drop <= 0) throw std::overflow_error("decimal overflow");
    int excess = q.Bits() - 96;
    // A quotient of 106 bits has an excess of 10, so 3 more digits go at once; near the limit it
    // advances one digit at a time.
    drop += excess > 4 ? excess * 3 / 10 : 1;  // 10 > 2^3.3: a safe under-estimate
  }
}

Decimal::Decimal(long long value) {
  // Negating in unsigned arithmetic also handles the smallest long long, whose magnitude 2^63 has
  // no positive long long.
  unsigned long long mag =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  lo_ = static_cast<uint32_t>(mag);
  mid_ = static_cast<uint32_t>(mag >> 32);
  negative_ = value < 0;
}

Decimal::Decimal(unsigned long long value) {
  lo_ = static_cast<uint32_t>(value);
  mid_ = static_cast<uint32_t>(value >> 32);
}

bool Decimal::FromParts(unsigned __int128 mantissa, int scale, bool negative, Decimal& out) {
  // On failure out is left untouched. On success the sign is cleared for a zero mantissa, so no
  // negative zero is stored.
  if ((mantissa >> 96) != 0 || scale < 0 || scale > kMaxScale) return false;
  out.lo_ = static_cast<uint32_t>(mantissa);
  out.mid_ = static_cast<uint32_t>(mantissa >> 32);
  out.hi_ = static_cast<uint32_t>(mantissa >> 64);
  out.scale_ = static_cast<uint8_t>(scale);
  out.negative_ = negative && mantissa != 0;
  return true;
}

unsigned __int128 Decimal::Mantissa() const {
  return (static_cast<unsigned __int128>(hi_) << 64) | (static_cast<unsigned __int128>(mid_) << 32) | lo_;
}

Decimal Decimal::MaxValue() {
  Decimal d;
  FromParts((static_cast<unsigned __int128>(1) << 96) - 1, 0, false, d);
  return d;
}

Decimal Decimal::MinValue() { return -MaxValue(); }

Decimal Decimal::FromDouble(double value, int significantDigits) {
  if (!std::isfinite(value)) throw std::overflow_error("decimal overflow: not a finite number");
  if (value == 0) return Decimal{};
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 17) significantDigits = 17;
  char buf[64];
  // Printing to a fixed number of digits removes binary noise: 0.1 at 15 digits becomes
  // 1.00000000000000e-01, so m = 10^14 and scale = 14 + 1 = 15, which Normalized later shortens to
  // 0.1.
  auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, significantDigits - 1);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  // "d.dddde+XX"
  U256 m;
  int digits = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') continue;
    m.MulSmall(10);
    m.AddSmall(static_cast<uint64_t>(text[i] - '0'));
    ++digits;
  }
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  // value = m * 10^(exponent - (digits - 1))
  int scale = (digits - 1) - exponent;
  if (scale < 0) {
    // m has at most 17 digits, so this bound keeps the product below 10^57 and inside 256 bits.
    // Values that pass but exceed 96 bits are rejected in Normalize.
    if (-scale > 40) throw std::overflow_error("decimal overflow");
    m = U256::Mul(m, U256::Pow10(-scale));
    scale = 0;
  }
  if (scale > kMaxScale + 20) return Decimal{};
  Decimal d = Normalize(m, scale, value < 0);
  return d.Normalized();
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  size_t i = 0, n = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < n && space(text[i])) ++i;
  while (n > i && space(text[n - 1])) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  U256 m;
  int kept = 0;         // digits kept in m (leading zeros not counted)
  int shift = 0;        // power of ten to apply to m
  bool sticky = false;  // non-zero digits dropped
  bool anyDigit = false;
  constexpr int kKeep = 60;
  // Feeds one digit into m and keeps shift in step, so that the value is m * 10^shift. For "0.05"
  // the first zero changes nothing, the fractional zero makes shift -1, and the 5 gives m = 5 with
  // shift -2.
  auto take = [&](char c, bool fraction) {
    anyDigit = true;
    int d = c - '0';
    if (kept == 0 && d == 0) {
      if (fraction) --shift;
      return;
    }
    if (kept < kKeep) {
      m.MulSmall(10);
      m.AddSmall(static_cast<uint64_t>(d));
      ++kept;
      if (fraction) --shift;
    } else {
      // Past 60 digits m stops growing, which keeps it inside 256 bits. A dropped integer digit
      // still raises the power of ten, and a non-zero one is remembered for rounding.
      if (d != 0) sticky = true;
      if (!fraction) ++shift;
    }
  };
  bool intDigits = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      take(c, false);
      intDigits = true;
    } else if (c == ',' && intDigits) {
      // Group sizes are not checked, so "12,34" reads as 1234; a comma before the first digit ends
      // the scan and fails the parse.
      continue;
    } else {
      break;
    }
  }
  if (i < n && text[i] == '.') {
    ++i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) take(text[i], true);
  }
  if (!anyDigit) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNeg = text[i++] == '-';
    if (i >= n || text[i] < '0' || text[i] > '9') return std::nullopt;
    long exp = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      exp = exp * 10 + (text[i] - '0');
      // Capping keeps a very long exponent from overflowing while its remaining digits are still
      // consumed, and the capped value is still far out of range for any ordinary mantissa.
      if (exp > 100000) exp = 100000;
    }
    shift += static_cast<int>(expNeg ? -exp : exp);
  }
  if (i != n) return std::nullopt;
  try {
    if (m.IsZero()) {
      Decimal zero;
      int scale = shift < 0 ? -shift : 0;
      // Zero keeps its written places up to 28, so "0.00" prints back as "0.00", and "-0" loses
      // its sign.
      FromParts(0, scale > kMaxScale ? kMaxScale : scale, false, zero);
      return zero;
    }
    if (shift > 0) {
      // kept + shift is the digit count of the integer, and 2^96 - 1 has 29 digits. Testing first
      // also bounds the exponent handed to Pow10, so the multiplication cannot wrap.
      if (kept + shift > 29) return std::nullopt;
      m = U256::Mul(m, U256::Pow10(shift));
      return Normalize(m, 0, negative, sticky);
    }
    int scale = -shift;
    if (scale > kMaxScale + kKeep) return Decimal{};  // far below the smallest step
    return Normalize(m, scale, negative, sticky);
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

bool Decimal::TryParse(std::string_view text, Decimal& out) {
  auto parsed = Parse(text);
  if (!parsed) return false;
  out = *parsed;
  return true;
}

std::string Decimal::ToString() const {
  unsigned __int128 m = Mantissa();
  std::string digits;
  // The loop body runs at least once so that zero still yields the digit "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  // Pads until one digit stands before the point: mantissa 3 at scale 3 becomes "0003" and then
  // "0.003".
  if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, static_cast<size_t>(scale_ + 1) - digits.size(), '0');
  if (scale_ > 0) digits.insert(digits.size() - scale_, 1, '.');
  if (IsNegative()) digits.insert(digits.begin(), '-');
  return digits;
}

double Decimal::ToDouble() const {
  // Going through text gives a correctly rounded double, where dividing a converted mantissa by a
  // power of ten could round twice. from_chars ignores the locale.
  std::string text = ToString();
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

int64_t Decimal::ToInt64() const {
  Decimal t = Truncate();
  unsigned __int128 m = t.Mantissa();
  if (t.IsNegative()) {
    // The negative side allows one more than INT64_MAX, so -2^63 converts; the unsigned negation
    // below avoids overflow for that value.
    if (m > static_cast<unsigned __int128>(INT64_MAX) + 1) throw std::overflow_error("decimal out of int64 range");
    return static_cast<int64_t>(0 - static_cast<uint64_t>(m));
  }
  if (m > static_cast<unsigned __int128>(INT64_MAX)) throw std::overflow_error("decimal out of int64 range");
  return static_cast<int64_t>(m);
}

int32_t Decimal::ToInt32() const {
  int64_t v = ToInt64();
  if (v < INT32_MIN || v > INT32_MAX) throw std::overflow_error("decimal out of int32 range");
  return static_cast<int32_t>(v);
}

Decimal Decimal::Round(int decimals, MidpointRounding mode) const {
  if (decimals < 0) decimals = 0;
  // Returning early means a value is never padded here, and the digit count passed on below is at
  // least 1.
  if (scale_ <= decimals) return *this;
  U256 q = DivPow10Round(U256::From(Mantissa()), scale_ - decimals, mode, negative_, false);
  Decimal out;
  // A rounded-up quotient has fewer places than the original, so it always fits.
  FromParts(q.Low128(), decimals, negative_, out);
  return out;
}

Decimal Decimal::Cut(int places) const {
  if (places < 0) places = 0;
  if (places > kMaxScale) places = kMaxScale;
  if (scale_ >= places) return Round(places, MidpointRounding::ToZero);
  // Padding multiplies the mantissa to match the larger scale: 12 to 2 places becomes 1200 at
  // scale 2.
  U256 m = U256::Mul(U256::From(Mantissa()), U256::Pow10(places - scale_));
  Decimal out;
  if (!m.Fits96()) return *this;  // padding does not fit: the value keeps its own places
  FromParts(m.Low128(), places, negative_, out);
  return out;
}

Decimal Decimal::Normalized() const {
  unsigned __int128 m = Mantissa();
  int scale = scale_;
  // Zero divides by 10 each time, so the scale test is what ends the loop, and 0.00 becomes 0.
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
  Decimal out;
  FromParts(m, scale, negative_, out);
  return out;
}

Decimal Decimal::Abs() const {
  Decimal out = *this;
  out.negative_ = false;
  return out;
}

Decimal Decimal::operator-() const {
  Decimal out = *this;
  out.negative_ = !negative_ && !IsZero();
  return out;
}

Decimal Decimal::operator+(const Decimal& o) const {
  // With a common scale the mantissas add as integers: 1.5 + 2.25 is 150 + 225 = 375 at scale 2.
  // One operand is multiplied by 10^0, the other by at most 10^28.
  int s = scale_ > o.scale_ ? scale_ : o.scale_;
  U256 a = U256::Mul(U256::From(Mantissa()), U256::Pow10(s - scale_));
  U256 b = U256::Mul(U256::From(o.Mantissa()), U256::Pow10(s - o.scale_));
  bool na = IsNegative(), nb = o.IsNegative();
  if (na == nb) return Normalize(U256::Add(a, b), s, na);
  // For opposite signs the smaller magnitude is subtracted from the larger, as Sub requires, and
  // the result takes the sign of the larger. Equal magnitudes give an unsigned zero at the common
  // scale, so 1.50 - 1.5 is 0.00.
  int c = U256::Cmp(a, b);
  if (c == 0) {
    Decimal zero;
    FromParts(0, s, false, zero);
    return zero;
  }
  return c > 0 ? Normalize(U256::Sub(a, b), s, na) : Normalize(U256::Sub(b, a), s, nb);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
  U256 p = U256::Mul(U256::From(Mantissa()), U256::From(o.Mantissa()));
  // The product has at most 192 bits and a scale of up to 56, so this call may have to drop digits
  // for either reason.
  return Normalize(p, scale_ + o.scale_, IsNegative() != o.IsNegative());
}

Decimal Decimal::operator/(const Decimal& o) const {
  if (o.IsZero()) throw std::domain_error("decimal division by zero");
  bool negative = IsNegative() != o.IsNegative();
  U256 n = U256::From(Mantissa());
  U256 d = U256::From(o.Mantissa());
  int s = scale_ - o.scale_;
  // A negative scale cannot be stored, so the dividend is enlarged instead: 5 / 0.25 becomes 500 /
  // 25 at scale 0.
  if (s < 0) {
    n = U256::Mul(n, U256::Pow10(-s));
    s = 0;
  }
  U256 q, r;
  U256::DivMod(n, d, q, r);
  if (!q.Fits96()) throw std::overflow_error("decimal overflow");
  // Each round brings down one more decimal place. For 1 / 4 the remainders 1 and 2 yield the
  // digits 2 and 5, giving 25 at scale 2, and the loop stops at remainder 0.
  while (!r.IsZero() && s < kMaxScale) {
    U256 r10 = r;
    r10.MulSmall(10);
    U256 digit, rest;
    U256::DivMod(r10, d, digit, rest);
    U256 q10 = q;
    q10.MulSmall(10);
    U256 next = U256::Add(q10, digit);
    // Leaving before q and r are replaced keeps them a matching pair, which the rounding below
    // needs.
    if (!next.Fits96()) break;
    q = next;
    r = rest;
    ++s;
  }
  if (!r.IsZero()) {
    U256 twice = U256::Add(r, r);
    int half = U256::Cmp(twice, d);
    if (half > 0 || (half == 0 && q.IsOdd())) q.AddSmall(1);
  }
  // Rounding up can carry q to 2^96, so the result still has to pass the width check and may lose
  // one more place.
  return Normalize(q, s, negative);
}

Decimal Decimal::operator%(const Decimal& o) const {
  if (o.IsZero()) throw std::domain_error("decimal division by zero");
  int s = scale_ > o.scale_ ? scale_ : o.scale_;
  U256 a = U256::Mul(U256::From(Mantissa()), U256::Pow10(s - scale_));
  U256 b = U256::Mul(U256::From(o.Mantissa()), U256::Pow10(s - o.scale_));
  U256 q, r;
  U256::DivMod(a, b, q, r);
  // The remainder is no larger than the operand that was not scaled up, so it fits 96 bits and
  // stays exact. For -7.5 % 2 this is 75 % 20 = 15 at scale 1, giving -1.5.
  return Normalize(r, s, IsNegative());
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
  bool na = a.IsNegative(), nb = b.IsNegative();
  // IsNegative is false for zero, so differing signs settle the order without looking at
  // magnitudes.
  if (na != nb) return na ? -1 : 1;
  int s = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
  U256 x = U256::Mul(U256::From(a.Mantissa()), U256::Pow10(s - a.scale_));
  U256 y = U256::Mul(U256::From(b.Mantissa()), U256::Pow10(s - b.scale_));
  int c = U256::Cmp(x, y);
  // Between two negatives the larger magnitude is the smaller number, so the result is flipped.
  return na ? -c : c;
}

}  // namespace engine
