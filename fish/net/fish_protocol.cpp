/*
 * Builds outgoing frames, sorts incoming ones into ignored, failed or answered, and prepares frame
 * text for the log. Decoding goes from the outer envelope inward: the command is looked at first,
 * then the result, and only then is `Data` read, as an error record or as JSON text to pass on. A
 * frame that cannot be read comes back with `why` filled in. Masking works on raw characters and
 * shares nothing with the decoder.
 */
#include "fish/net/fish_protocol.h"

#include <algorithm>
#include <array>

#include "fish/net/fish_json.h"
#include "fish/net/fish_records.h"
#include "framework/events/framework_events.h"

namespace fish {

std::string Frame(std::string_view command, std::string_view recordJson) {
  std::string out;
  out.reserve(command.size() + recordJson.size());
  out.append(command);
  out.append(recordJson);
  return out;
}

// Codes with a message of their own are tested first, so 423 and 503 never reach the range tests:
// 423 gives one box, while 404 gives two. Codes outside these groups, such as 20, get the general
// box.
std::vector<std::string> ErrorBoxes(int32_t code) {
  if ((code >= 1 && code <= 15) || code == 423 || code == 503) return {"MessageBox_Error" + std::to_string(code)};
  if (code >= 400 && code <= 499)
    return {framework_events::kMessageBox_Error15, framework_events::kMessageBox_Error400};
  if (code >= 500 && code <= 599) return {framework_events::kMessageBox_Error15, framework_events::kMessageBox_Error15};
  return {framework_events::kMessageBox_Error15};
}

DecodedPackage DecodePackage(std::string_view frame) {
  DecodedPackage out;
  const nlohmann::json j = nlohmann::json::parse(frame, nullptr, false);
  if (j.is_discarded()) {
    out.why = "not JSON";
    return out;
  }
  auto envelope = ReadRecord<PackageData>(j, &out.why);
  if (!envelope) return out;
  if (envelope->Data && !envelope->Data->is_object() && !envelope->Data->is_null()) {
    out.why = "Data: not an object";
    return out;
  }
  out.result = envelope->Result;
  // A frame without a command is ignored whatever its result says, so this test must come before
  // the result is judged.
  if (!envelope->CMDType || envelope->CMDType->empty()) {
    out.kind = DecodedPackage::Kind::kIgnored;
    return out;
  }
  out.command = *envelope->CMDType;
  const bool hasData = envelope->Data && envelope->Data->is_object();
  if (envelope->Result != 0) {
    if (!hasData) {
      out.why = "a failing result without a Data object";
      return out;
    }
    auto error = ReadRecord<ErrorData>(*envelope->Data, &out.why);
    if (!error) {
      out.why = "Data: " + out.why;
      return out;
    }
    out.kind = DecodedPackage::Kind::kFailed;
    out.inner = error->Result;
    // A nonzero inner code asks for a reset and picks the boxes; with an inner 0 the frame still
    // counts as failed, but shows only the general box.
    out.resets = error->Result != 0;
    out.boxes =
        out.resets ? ErrorBoxes(error->Result) : std::vector<std::string>{framework_events::kMessageBox_Error15};
    return out;
  }
  out.kind = DecodedPackage::Kind::kAnswer;
  // Invalid UTF-8 is replaced, because `dump` would throw on it by default.
  if (hasData) out.data = envelope->Data->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return out;
}

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsMaskedKey(std::string_view key) {
  static constexpr std::array<std::string_view, 5> kKeys = {"token", "pptoken", "session", "oldsession", "secret"};
  return std::any_of(kKeys.begin(), kKeys.end(), [&](std::string_view k) { return EqualsIgnoringCase(key, k); });
}

bool HoldsToken(std::string_view text) {
  static constexpr std::string_view kMarker = "token=";
  if (text.size() < kMarker.size()) return false;
  for (std::size_t i = 0; i + kMarker.size() <= text.size(); ++i)
    if (EqualsIgnoringCase(text.substr(i, kMarker.size()), kMarker)) return true;
  return false;
}

/// End of the JSON string starting at the quote `open` (index past the closing quote, or size).
std::size_t StringEnd(std::string_view s, std::size_t open) {
  std::size_t i = open + 1;
  while (i < s.size()) {
    if (s[i] == '\\') {
      // Skips the escaped character too, so \" does not end the string. This can step past the
      // end, which the final return covers.
      i += 2;
      continue;
    }
    if (s[i] == '"') return i + 1;
    ++i;
  }
  return s.size();
}

}  // namespace

std::string MaskForLog(std::string_view s, std::size_t maxChars) {
  // A scan of the raw text rather than a parse, so frames that are not JSON are masked too.
  std::string out;
  out.reserve(std::min(s.size(), maxChars) + 16);
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '"') {
      out += s[i++];
      continue;
    }
    const std::size_t end = StringEnd(s, i);
    const std::string_view quoted = s.substr(i, end - i);
    const std::string_view inner = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string_view{};
    // Is this string a key? Look past blanks for a colon.
    std::size_t k = end;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r')) ++k;
    // A key is written out with its colon and its value replaced: {"token":"abc","seat":2} becomes
    // {"token":"***","seat":2}. An unquoted value, such as a number, runs to the next comma or
    // closing bracket.
    if (k < s.size() && s[k] == ':' && IsMaskedKey(inner)) {
      out.append(s.substr(i, k + 1 - i));
      std::size_t v = k + 1;
      while (v < s.size() && (s[v] == ' ' || s[v] == '\t' || s[v] == '\n' || s[v] == '\r')) ++v;
      std::size_t vend = v;
      if (v < s.size() && s[v] == '"') {
        vend = StringEnd(s, v);
      } else {
        while (vend < s.size() && s[vend] != ',' && s[vend] != '}' && s[vend] != ']') ++vend;
      }
      out += "\"***\"";
      i = vend;
    } else if (HoldsToken(inner)) {
      // The whole string is replaced, not just the part after the marker, so a URL with a token in
      // its query disappears entirely.
      out += "\"***\"";
      i = end;
    } else {
      out.append(quoted);
      i = end;
    }
    // Ends the scan once a cut is certain. Characters outside quotes skip this test, so a long
    // unquoted run is copied in full and shortened below.
    if (out.size() > maxChars) break;
  }
  // `maxChars` counts bytes, and the ellipsis is added after the cut, so the result can be
  // slightly longer. The size test also keeps `out[cut]` in range.
  if (out.size() > maxChars) {
    // Cut at a character boundary of UTF-8.
    std::size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "…";
  }
  return out;
}

}  // namespace fish
