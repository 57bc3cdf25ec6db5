#pragma once
// Where a JSON parse error stands in the text the parser read, for the one line a loader writes about a
// malformed file.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonErrorPlace {
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // from 1
  std::string reason;      // the parser's message without its "[json.exception...] parse error at ...: " lead
};

/// The line and column of the last byte the parser read (it counts bytes from 1), and why it stopped.
inline JsonErrorPlace PlaceOf(std::string_view text, const nlohmann::json::parse_error& e) {
  JsonErrorPlace place;
  const std::size_t offset = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  place.reason = e.what();
  if (const auto colon = place.reason.find(": "); colon != std::string::npos) place.reason.erase(0, colon + 2);
  return place;
}

}  // namespace engine
