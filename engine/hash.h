#pragma once
// Stable 32-bit name hash used for animator parameters and state names (CRC-32, IEEE
// polynomial, reinterpreted as a signed integer). The same text always gives the same value.
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

namespace detail {
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
inline constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
}  // namespace detail

constexpr int32_t StringToHash(std::string_view name) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : name) c = detail::kCrcTable[(c ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
  return static_cast<int32_t>(c ^ 0xFFFFFFFFu);
}

}  // namespace engine
