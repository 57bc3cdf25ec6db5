#pragma once
// Text work on connection addresses: percent-encoding, filling the lobby URL template, cutting
// the game server's token out of a game address, and plain replace-all.
#include <string>
#include <string_view>
#include <vector>

namespace net {

/// Percent-encodes every byte except the unreserved A-Z, a-z, 0-9, "-", ".", "_" and "~" as
/// "%" and two upper-case hexadecimal digits (UTF-8 text is encoded byte by byte).
std::string PercentEncode(std::string_view text);

/// Decodes "%XX" escapes (and nothing else); a malformed escape is kept as it stands.
std::string PercentDecode(std::string_view text);

/// Fills a composite-format template: "{n}" (optionally "{n,align}" or "{n:format}", whose
/// alignment and format are ignored) becomes values[n]; "{{" and "}}" stand for braces. A
/// placeholder without a value, or a brace that opens nothing, is kept as written and named in
/// `*problem` (when given). Values are inserted as given: encode them first.
std::string FillTemplate(std::string_view templ, const std::vector<std::string>& values,
                         std::string* problem = nullptr);

/// Replaces every occurrence of `from` (not empty) in `text` by `to`, left to right.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

/// The game server's token inside a game address: the address split at every "&token=" and
/// every "&wallet_mechanism=", empty pieces dropped, the second piece; empty when there is none.
std::string CutGameToken(std::string_view gameUrl);

}  // namespace net
