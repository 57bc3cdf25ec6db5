/*
 * Turns the two server messages that carry a round, the spin reply and the state to resume, into a
 * fresh BetResultData. Both conversions share the file-local readers and differ in the fields they
 * add around them. ReadCounts has to run before ReadAwards, because the any-game count it sets
 * decides which list the cell awards come from. Besides the returned result they touch shared
 * state: a spin reply switches the back button through Hud, and a resume sets isDisconnect.
 */
#include "slot/engine/slot_utility.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/log.h"
#include "engine/log_cut.h"

namespace {

// The feature counts the server sends, by index; later indices are not read.
constexpr int kFeatureCountSlots = 6;

int32_t MachineNumber() { return SlotUtility::CurrentMachine(); }

// A double truncated toward zero to int32, saturating at the int32 limits (NaN gives 0).
int32_t TruncateToInt32(double value) {
  // NaN compares false with both limits, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because casting a double outside the int32 range is
  // undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Any text TryParse refuses, not only an empty one, is logged and answered with a default Decimal,
// so a bad win text does not stop the conversion.
engine::Decimal ParseWin(const std::string& text) {
  engine::Decimal win;
  if (!engine::Decimal::TryParse(text, win)) {
    engine::log::Warning(">>>> responseData.WinMoney is string.Empty");
    return engine::Decimal();
  }
  return win;
}

// Sets the feature counts from `gameTimes` by the machine's rules; true when any is above 0.
template <class Times>
bool ReadCounts(const Times& gameTimes, BetResultData& result) {
  const int32_t machine = MachineNumber();
  bool any = false;
  // A shorter list leaves the remaining counts of the result as they were.
  const int n = std::min(gameTimes.size(), kFeatureCountSlots);
  for (int i = 0; i < n; ++i) {
    const int32_t count = gameTimes.Get(i);
    switch (i) {
      case 0:
        result.BGTimes = count;
        // On these machines the first count doubles as the any-game count: [3] on machine 111 sets
        // BGTimes and AGTimes to 3, and ReadAwards then takes the logos.
        if (machine == 111 || machine == 112) result.AGTimes = count;
        break;
      case 1:
        result.FGTimes = count;
        if (machine == 113 || machine == 114 || machine == 120) result.AGTimes = count;
        break;
      case 2: result.HGTimes = count; break;
      case 3: result.JPTimes = count; break;
      case 4: result.SMTimes = count; break;
      case 5:
        result.RetriggerTimes = count;
        // The loop runs upward, so on machine 114 this replaces the HGTimes set from index 2:
        // [0,0,4,0,0,2] ends with HGTimes 2.
        if (machine == 114) result.HGTimes = count;
        break;
      default: break;
    }
    // A negative count is stored above but does not make a feature pending.
    if (count > 0) {
      any = true;
      engine::log::Info("gameTimes[{}]:{}", i, count);
    }
  }
  return any;
}

// The per-cell awards: from the logos while an any-game runs or when there are no other
// fields, else from the other fields.
template <class Message>
void ReadAwards(const Message& message, BetResultData& result) {
  result.award.clear();
  // With no any-game and no other fields this reads the logos too, and if those are empty the
  // award list stays empty.
  if (result.AGTimes != 0 || message.otherfields().empty()) {
    for (double logo : message.logos()) result.award.push_back(TruncateToInt32(logo));
  } else {
    for (double field : message.otherfields()) result.award.push_back(TruncateToInt32(field));
  }
  engine::log::Info("award:[{}]", fmt::join(result.award, ","));
}

// Keeps both award sources in the result, whichever one ReadAwards chose. Each extra group gets
// its own entry, even an empty one, so the indices match those of the message.
template <class Message>
void CopyGroups(const Message& message, BetResultData& result) {
  result.agLogos.assign(message.logos().begin(), message.logos().end());
  result.otherFields.assign(message.otherfields().begin(), message.otherfields().end());
  result.ExtraFields.clear();
  for (const auto& group : message.extrafields())
    result.ExtraFields.emplace_back(group.symbol().begin(), group.symbol().end());
}

template <class Message>
void CopyPanels(const Message& message, BetResultData& result) {
  result.Panel.assign(message.panel().begin(), message.panel().end());
  result.onSwitchPanel.assign(message.onswitchpanel().begin(), message.onswitchpanel().end());
  engine::log::Info("Panel:[{}]", fmt::join(result.Panel, ","));
  if (!result.onSwitchPanel.empty()) engine::log::Info("OnSwitchPanel:[{}]", fmt::join(result.onSwitchPanel, ","));
}

}  // namespace

// The error code is only copied: the other fields are filled whatever it says, so the caller has
// to look at it. BetMoney is not set here, since only the resume conversion takes a bet from its
// message.
std::shared_ptr<BetResultData> SlotUtility::ConvertToResultData(const slotgameproto::SCPlayerBetRes& responseData) {
  auto result = std::make_shared<BetResultData>();
  result->roundID = responseData.roundid();
  result->errcode = responseData.errcode();
  // A multiplier of 0 leaves MultiWild at the value a new BetResultData starts with.
  if (responseData.gamemul() != 0) {
    result->MultiWild = responseData.gamemul();
    engine::log::Info("gameMul:{}", result->MultiWild);
  }
  result->WinMoney = ParseWin(responseData.winmoney());
  {
    const std::string& text = responseData.balance();
    double balance = 0;
    // from_chars reports success for a leading number and stops at the first character that does
    // not fit. "12.5abc" yields 12.5, and only the comparison of `end` with the end of the text
    // refuses it.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), balance);
    // Only a whole amount a double holds exactly is a balance: an empty text, not-a-number,
    // infinities, negatives and amounts beyond 2^53 (which a double would round to another
    // number) are refused, and the shown balance keeps its last good value.
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    const bool parsed = !text.empty() && ec == std::errc() && end == text.data() + text.size();
    if (parsed && std::isfinite(balance) && balance >= 0 && balance <= kExactLimit) {
      result->blance = balance;
      engine::log::Info("balance:{}", balance);
    } else {
      // The flag tells the reader of the result that blance holds no amount from this reply.
      result->balanceKept = true;
      engine::log::Warning(">>>> responseData.balance \"{}\" is refused: not an amount the client can show",
                           engine::log::Cut(text, 64));
    }
  }
  CopyPanels(responseData, *result);
  result->ProcessFlag = responseData.processflag();
  result->PrepareFields.assign(responseData.preparefields().begin(), responseData.preparefields().end());
  const bool anyFeature = ReadCounts(responseData.gametimes(), *result);
  // The button is hidden while any count is above 0 and shown by the next reply without one.
  if (Hud != nullptr) Hud->SetBackButtonActive(!anyFeature);
  ReadAwards(responseData, *result);
  result->aggregateFields.clear();
  for (int i = 0; i < responseData.aggregatefields_size(); ++i) {
    const auto& symbols = responseData.aggregatefields(i).symbol();
    result->aggregateFields.emplace_back(symbols.begin(), symbols.end());
    if (!symbols.empty()) engine::log::Info("AggregateFields[{}]:[{}]", i, fmt::join(symbols, ","));
  }
  CopyGroups(responseData, *result);
  return result;
}

// Fills a result for a machine being resumed. It sets no balance, error code, process flag or
// aggregate fields, and leaves the back button alone.
std::shared_ptr<BetResultData> SlotUtility::ConvertToResultData(const slotgameproto::GameSceneData& responseData) {
  auto result = std::make_shared<BetResultData>();
  result->BetMoney = responseData.bet();
  engine::log::Info("bet:{}", result->BetMoney);
  if (responseData.gamemul() != 0) result->MultiWild = responseData.gamemul();
  result->roundID = responseData.roundid();
  // Assigned either way, so a resume state without a pending feature also clears the flag.
  isDisconnect = ReadCounts(responseData.gametimes(), *result);
  result->WinMoney = ParseWin(responseData.winmoney());
  CopyPanels(responseData, *result);
  ReadAwards(responseData, *result);
  result->PrepareFields.assign(responseData.preparefields().begin(), responseData.preparefields().end());
  for (int i = 0; i < responseData.preparefields_size(); ++i)
    if (responseData.preparefields(i) != 0) engine::log::Info("PrepareFields[{}]:{}", i, responseData.preparefields(i));
  CopyGroups(responseData, *result);
  return result;
}

// A fixed result without a panel: a bet of 20 and a win of 1000, which is 50 times the bet.
std::shared_ptr<BetResultData> BetResultData::CreateTestResult() {
  auto result = std::make_shared<BetResultData>();
  result->ProcessFlag = 9;
  result->BetMoney = 20;
  result->WinMoney = engine::Decimal(1000);
  engine::log::Info("測試用數字為:{}", result->ProcessFlag);
  return result;
}
