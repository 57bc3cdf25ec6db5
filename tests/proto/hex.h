#pragma once
// Hex text <-> bytes for the wire-level tests: "08 18" <-> "\x08\x18".
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace proto_test {

/// Bytes from hex text; spaces are ignored, case does not matter.
inline std::string FromHex(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else throw std::invalid_argument("not hex: " + std::string(hex));
    if (high < 0) high = v;
    else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex length: " + std::string(hex));
  return out;
}

/// Lower-case hex text of bytes, one space between bytes.
inline std::string ToHex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

/// Canonical form of hex text (lower case, single spaces) for comparisons.
inline std::string NormHex(std::string_view hex) { return ToHex(FromHex(hex)); }

}  // namespace proto_test
