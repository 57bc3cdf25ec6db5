/*
 * Builds and takes apart the text of connection addresses. The functions keep no state and return
 * new strings, so they can be used in any order, with one rule: values are percent-encoded before
 * they go into a template, because filling inserts them untouched. Malformed input does not stop
 * the work; it is copied through, and template filling can also report the first problem it met.
 */
#include "net/url_text.h"

#include <cctype>
#include <cstddef>

#include "net/net_config.h"

namespace net {
namespace {

bool Unreserved(unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~'; }

// Returns -1 for a character that is no hexadecimal digit, which the decoder uses to spot a
// malformed escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the index of a placeholder body ("3", "3,10", "3:D"); -1 when it is not one.
int PlaceholderIndex(std::string_view body) {
  std::size_t end = 0;
  while (end < body.size() && body[end] >= '0' && body[end] <= '9') ++end;
  // At least one digit is needed, and at most six are accepted, so the index stays at or below
  // 999999 and cannot overflow an int.
  if (end == 0 || end > 6) return -1;
  if (end < body.size() && body[end] != ',' && body[end] != ':') return -1;
  int index = 0;
  for (std::size_t i = 0; i < end; ++i) index = index * 10 + (body[i] - '0');
  return index;
}

// Keeps the first problem only. A string that already holds text is left alone, so pass an empty
// one to get a report.
void Note(std::string* problem, std::string text) {
  if (problem && problem->empty()) *problem = std::move(text);
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three characters per byte is the worst case, so the string does not grow again while it is
  // filled.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Made unsigned because a plain char may be negative, which would break both the character
    // test and the table index. The byte 0xC3 gives index 12 and then 3, hence "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a cut-off "%4" at the end is copied as it stands.
    // In "%2F" the digits give 2 * 16 + 15 = 47, the code of "/". Output is not scanned again:
    // "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Scans once from left to right. With the single value "a", the template "{0}/{{x}}" gives
// "a/{x}": the placeholder is replaced, then each doubled brace shrinks to one.
std::string FillTemplate(std::string_view templ, const std::vector<std::string>& values, std::string* problem) {
  std::string out;
  out.reserve(templ.size() + 64);
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    if (c == '{') {
      if (i + 1 < templ.size() && templ[i + 1] == '{') {
        out.push_back('{');
        ++i;
        continue;
      }
      const std::size_t close = templ.find('}', i + 1);
      const int index = close == std::string_view::npos ? -1 : PlaceholderIndex(templ.substr(i + 1, close - i - 1));
      if (index < 0) {
        Note(problem, "a '{' at offset " + std::to_string(i) + " opens no placeholder");
        // Only the brace itself is copied; scanning goes on with the next character, so a valid
        // placeholder further along is still filled.
        out.push_back(c);
        continue;
      }
      if (static_cast<std::size_t>(index) >= values.size()) {
        Note(problem, "placeholder {" + std::to_string(index) + "} has no value");
        out.append(templ.substr(i, close - i + 1));
      } else {
        out.append(values[static_cast<std::size_t>(index)]);
      }
      // Jumps to the closing brace, which the loop then steps over. The inserted value is not
      // scanned, so braces inside it stay literal.
      i = close;
      continue;
    }
    if (c == '}' && i + 1 < templ.size() && templ[i + 1] == '}') {
      out.push_back('}');
      ++i;
      continue;
    }
    if (c == '}') Note(problem, "a '}' at offset " + std::to_string(i) + " closes no placeholder");
    out.push_back(c);
  }
  return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Continues behind the inserted text. Replacing "a" by "aa" therefore ends, although the new
    // text contains the old.
    pos += to.size();
  }
  return text;
}

std::string CutGameToken(std::string_view gameUrl) {
  // Split at both markers, wherever either occurs, keeping the non-empty pieces in order.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= gameUrl.size()) {
    const std::size_t a = gameUrl.find(kTokenMarker, start);
    const std::size_t b = gameUrl.find(kWalletMarker, start);
    // Takes the nearer marker. A marker that is not found gives npos, the largest value, so it
    // loses to one that is; both are npos only when no marker is left.
    const std::size_t at = a < b ? a : b;
    const std::size_t len = a < b ? kTokenMarker.size() : kWalletMarker.size();
    const std::size_t end = at == std::string_view::npos ? gameUrl.size() : at;
    if (end > start) pieces.push_back(gameUrl.substr(start, end - start));
    if (at == std::string_view::npos) break;
    start = at + len;
  }
  // For "x?a=1&token=abc&wallet_mechanism=seamless" the pieces are "x?a=1", "abc" and "seamless",
  // and "abc" is returned.
  return pieces.size() >= 2 ? std::string(pieces[1]) : std::string();
}

}  // namespace net
