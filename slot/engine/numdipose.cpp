/*
 * Shortens amounts to a suffixed text and expands such text again. Shortening works on the digit
 * characters alone, expanding on engine::Decimal. Digits lost to rounding do not come back: 12500
 * becomes "13K", which expands to 13000.
 */
#include "slot/engine/numdipose.h"

#include <algorithm>
#include <array>

#include "engine/decimal.h"
#include "engine/log.h"

namespace {

constexpr std::array<const char*, 3> kSuffix{"K", "M", "B"};

// Digits with "," before every group of three from the right.
std::string Grouped(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // n - i is the number of digits left: "1234" gets its comma at i = 1, with three to go.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Adds one to a string of decimal digits.
std::string Increment(std::string digits) {
  // Carries leftwards through nines: 129 becomes 130, and 99 becomes 100.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

}  // namespace

std::string Numdipose::NumFormat(std::string_view num) {
  std::string_view body = num;
  std::string sign;
  if (!body.empty() && body.front() == '-') {
    sign = "-";
    body.remove_prefix(1);
  }
  const std::string_view integer = body.substr(0, std::min(body.find('.'), body.size()));
  if (integer.empty() || !std::all_of(integer.begin(), integer.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(num);
  const size_t length = integer.size();
  if (length < 4) return std::string(num);
  // Seven digits give (7 - 4) / 3 = 1, so "M"; the cap holds longer numbers at "B". The
  // subtraction is unsigned and needs the length check above.
  const size_t k = std::min<size_t>((length - 4) / 3, kSuffix.size() - 1);
  const size_t keep = length - 3 * (k + 1);  // 1..3 digits for K and M; all above the billions for B
  std::string kept(integer.substr(0, keep));
  // At least three digits are cut off, so this index exists. Only the first of them decides: 1499
  // gives "1K".
  if (integer[keep] >= '5') kept = Increment(kept);
  return sign + Grouped(kept) + kSuffix[k];
}

std::string Numdipose::FormatNum(std::string_view num) {
  struct Unit {
    char suffix;
    long long factor;
  };
  static constexpr std::array<Unit, 3> kUnits{{{'K', 1000LL}, {'M', 1000000LL}, {'B', 1000000000LL}}};
  for (const Unit& unit : kUnits) {
    const size_t at = num.find(unit.suffix);
    if (at == std::string_view::npos) continue;
    std::optional<engine::Decimal> value = engine::Decimal::Parse(num.substr(0, at));
    if (!value) break;
    try {
      return (*value * engine::Decimal(unit.factor)).ToString();
    } catch (const std::exception&) {
      break;
    }
  }
  // Text with a suffix that failed above is not tried again as a plain number.
  if (num.find_first_of("KMB") == std::string_view::npos)
    if (std::optional<engine::Decimal> value = engine::Decimal::Parse(num)) return value->ToString();
  engine::log::Warning("Numdipose.FormatNum: \"{}\" is not a number", num);
  return "0";
}
