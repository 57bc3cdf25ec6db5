#pragma once
// Cutting outside text (a server's strings, a reply dumped whole) to a length the log can hold.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::log {

/// The longest line the log writes, in bytes: a longer line is cut to it and ends with the
/// count of bytes left out.
inline constexpr std::size_t kMaxLineBytes = 2048;

/// `text` cut to at most `max` bytes on a character boundary, with "…(+N bytes)" when cut.
std::string Cut(std::string_view text, std::size_t max = 256);

}  // namespace engine::log
