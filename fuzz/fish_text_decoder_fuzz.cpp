// Fuzz target of the fish text decoder: any text must decode into exactly one of the envelope's
// outcomes without crashing, keep that outcome's promises (an answer has its command word and a
// JSON object for its record, a failure has boxes to open, a drop says why), and every answer
// record that reads must write JSON that reads back to the same record. The log masking runs
// on the same input and never lets the value of a masked key through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/fish_records.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fish text decoder broke its promise: %s\n", what);
    std::abort();
  }
}

/// A record that reads writes JSON that reads back and writes the same text again.
template <class R>
void RoundTrip(const nlohmann::json& data) {
  const auto record = fish::ReadRecord<R>(data);
  if (!record) return;
  const std::string once = fish::ToJson(*record);
  const auto again = fish::FromJson<R>(std::string_view(once));
  Check(again.has_value(), "a written record reads back");
  Check(fish::ToJson(*again) == once, "a written record round-trips");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const fish::DecodedPackage p = fish::DecodePackage(text);
  using Kind = fish::DecodedPackage::Kind;
  switch (p.kind) {
    case Kind::kDropped: Check(!p.why.empty(), "a dropped frame says why"); break;
    case Kind::kIgnored: Check(p.command.empty(), "an ignored frame has no command word"); break;
    case Kind::kFailed:
      Check(!p.command.empty() && p.result != 0, "a failure has a command word and a non-zero result");
      Check(!p.boxes.empty() && p.boxes.size() <= 2, "a failure opens one or two boxes");
      Check(p.resets == (p.inner != 0), "resets exactly for a non-zero inner code");
      break;
    case Kind::kAnswer: {
      Check(!p.command.empty() && p.result == 0, "an answer has a command word and result 0");
      if (p.data.empty()) break;
      const nlohmann::json data = nlohmann::json::parse(p.data, nullptr, false);
      Check(!data.is_discarded() && data.is_object(), "an answer's record is a JSON object");
      RoundTrip<fish::RevLogin>(data);
      RoundTrip<fish::RevBetData>(data);
      RoundTrip<fish::HitDataResponse>(data);
      RoundTrip<fish::BonusHitResponse>(data);
      RoundTrip<fish::SlipListResult>(data);
      RoundTrip<fish::SessionResponse>(data);
      RoundTrip<fish::LobbyResponse>(data);
      RoundTrip<fish::TableData>(data);
      break;
    }
  }

  // Masking: a value given under a masked key never reaches the log text.
  const std::string masked = fish::MaskForLog(text);
  Check(masked.size() <= 2048 + 3, "the log text is bounded");
  const std::string planted = "{\"Token\":\"QZXW\"," + std::string(text.substr(0, 64)) + "}";
  Check(fish::MaskForLog(planted).find("QZXW") == std::string::npos || text.find("QZXW") != std::string_view::npos,
        "a masked key's value stays out of the log");
  return 0;
}
