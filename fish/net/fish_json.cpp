#include "fish/net/fish_json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace fish {

namespace {

// The type matters for the digits: 0.1f is written as 0.1, but widened to double first it would
// come out as 0.10000000149011612.
template <class F>
void AppendFloating(std::string& out, F v) {
  if (!std::isfinite(v)) {
    // JSON has no NaN or infinity; null makes a reader refuse the record instead of misreading it.
    out += "null";
    return;
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  out += text;
  // `to_chars` writes 2.0 as "2", so the point is added here; "1e+21" already has an exponent and
  // stays.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void AppendEscape(std::string& out, unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", code);
  out += buf;
}

/// Length of the valid UTF-8 sequence at s[i] (0 when invalid) and its code point.
std::size_t Utf8At(std::string_view s, std::size_t i, unsigned& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned c = b(0);
  std::size_t n = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  static constexpr unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // `kMin` is indexed by length and refuses overlong forms: C0 80 decodes to 0, which is below the
  // two-byte minimum 0x80. Surrogates and values past U+10FFFF are refused too.
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool ParseNumberText(const std::string& s, double& out) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
  // `from_chars` takes a minus sign but neither a plus sign nor leading blanks, so those are
  // removed first.
  if (first < last && *first == '+') ++first;
  if (first == last) return false;
  const auto res = std::from_chars(first, last, out);
  return res.ec == std::errc() && res.ptr == last && std::isfinite(out);
}

bool DoubleToInt64(double d, int64_t& out, std::string& why) {
  // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(d);
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
    why = "integer out of range";
    return false;
  }
  out = static_cast<int64_t>(r);
  return true;
}

}  // namespace

void AppendDouble(std::string& out, double v) { AppendFloating(out, v); }
void AppendFloat(std::string& out, float v) { AppendFloating(out, v); }

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    // A run of printable ASCII other than the quote and the backslash is written as it stands.
    std::size_t plain = i;
    while (plain < s.size()) {
      const unsigned char c = static_cast<unsigned char>(s[plain]);
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
      ++plain;
    }
    if (plain > i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      continue;
    }
    unsigned cp = 0;
    const std::size_t n = Utf8At(s, i, cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character right after a broken lead byte is still
      // read.
      ++i;
      continue;
    }
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (cp < 0x20 || cp == 0x85 || cp == 0x2028 || cp == 0x2029) AppendEscape(out, cp);
        else out.append(s.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

namespace detail {

// `object` must be a JSON object, because `key()` throws on other iterators. Only ASCII letters
// are folded, and the length test keeps the index into `key` in range.
const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view key) {
  const auto exact = object.find(key);
  if (exact != object.end()) return &*exact;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& k = it.key();
    if (k.size() != key.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size() && same; ++i) same = lower(k[i]) == lower(key[i]);
    if (same) return &*it;
  }
  return nullptr;
}

bool ReadInt64(const nlohmann::json& j, int64_t& out, std::string& why) {
  // The library counts unsigned values as integers too, so they are kept out of this branch and
  // get a range check of their own below.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.get<int64_t>();
    return true;
  }
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      why = "integer out of range";
      return false;
    }
    out = static_cast<int64_t>(u);
    return true;
  }
  if (j.is_number_float()) return DoubleToInt64(j.get<double>(), out, why);
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    int64_t n = 0;
    // Whole numbers are parsed without going through a double, which would turn "9007199254740993"
    // into 9007199254740992. Texts such as " 7.5 " fail here and take the rounding path, giving 8.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    if (res.ec == std::errc() && res.ptr == s.data() + s.size() && !s.empty()) {
      out = n;
      return true;
    }
    double d = 0;
    if (ParseNumberText(s, d)) return DoubleToInt64(d, out, why);
    why = "text is not a number";
    return false;
  }
  why = j.is_null() ? "null for a number" : "not a number";
  return false;
}

bool ReadDouble(const nlohmann::json& j, double& out, std::string& why) {
  if (j.is_number()) {
    out = j.get<double>();
    if (std::isfinite(out)) return true;
    why = "number out of range";
    return false;
  }
  if (j.is_string()) {
    if (ParseNumberText(j.get_ref<const std::string&>(), out)) return true;
    why = "text is not a number";
    return false;
  }
  why = j.is_null() ? "null for a number" : "not a number";
  return false;
}

// A nonzero number counts as true, but a text must spell the word in any letter case: "True" is
// taken and "1" is refused.
bool ReadBool(const nlohmann::json& j, bool& out, std::string& why) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  if (j.is_number()) {
    out = j.get<double>() != 0.0;
    return true;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "false") {
      out = s == "true";
      return true;
    }
    why = "text is not a flag";
    return false;
  }
  why = j.is_null() ? "null for a flag" : "not a flag";
  return false;
}

bool ReadString(const nlohmann::json& j, std::string& out, std::string& why) {
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  if (j.is_number_integer()) {
    out = j.dump();
    return true;
  }
  if (j.is_number_float()) {
    out.clear();
    // Uses the wire form, so the number 2.0 becomes the text "2.0" rather than "2".
    AppendDouble(out, j.get<double>());
    return true;
  }
  why = "not a text";
  return false;
}

}  // namespace detail
}  // namespace fish
