/*
 * Translates between the slot enumerations and their text names. The two ToString functions turn
 * values into names for logs, while the Parse specialisations turn names from machine data into
 * values. Each Parse keeps its own compile-time table and hands it to the shared Lookup, so
 * accepting a new spelling means adding a row there. Nothing here has mutable state, and an
 * unknown name gives nullopt, leaving the caller to decide what follows.
 */
#include "slot/engine/slot_enums.h"

#include <array>
#include <utility>

namespace {

// Compares exactly, so case matters, and the first matching row wins. N comes from the table's
// declared size, which must be raised together with the rows: too small does not compile, too
// large adds blank entries.
template <class E, size_t N>
std::optional<E> Lookup(const std::array<std::pair<std::string_view, E>, N>& names, std::string_view name) {
  for (const auto& [text, value] : names)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace

// The switch has no default label, so compilers can warn about an enumerator left out. "Unknown"
// is reached by numbers cast from outside the list. The views refer to string literals and never
// expire.
std::string_view ToString(CurrentSlotGameType type) {
  switch (type) {
    case CurrentSlotGameType::None: return "None";
    case CurrentSlotGameType::InMG: return "InMG";
    case CurrentSlotGameType::InAG: return "InAG";
    case CurrentSlotGameType::InFG: return "InFG";
    case CurrentSlotGameType::InBG: return "InBG";
    case CurrentSlotGameType::InScatter: return "InScatter";
    case CurrentSlotGameType::InJP: return "InJP";
    case CurrentSlotGameType::InHG: return "InHG";
  }
  return "Unknown";
}

// Matches whole values, not single bits: 2 gives "FreeSpinWin" and 31 gives "All", but 3
// (NormalWin with FreeSpinWin) gives "Unknown".
std::string_view ToString(ResultProcessType type) {
  switch (type) {
    case ResultProcessType::NoWin: return "NoWin";
    case ResultProcessType::NormalWin: return "NormalWin";
    case ResultProcessType::FreeSpinWin: return "FreeSpinWin";
    case ResultProcessType::BonusGameWin: return "BonusGameWin";
    case ResultProcessType::JacketPotWin: return "JacketPotWin";
    case ResultProcessType::ScatterWin: return "ScatterWin";
    case ResultProcessType::All: return "All";
  }
  return "Unknown";
}

namespace engine {

std::optional<SlotGameType> EnumNames<SlotGameType>::Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, SlotGameType>, 3> kNames{
      {{"LineGame", SlotGameType::LineGame}, {"WayGame", SlotGameType::WayGame}, {"Any", SlotGameType::Any}}};
  return Lookup(kNames, name);
}

// "ANY" is in capitals here, unlike the "Any" of SlotGameType and SlotProcessTriggerType, and the
// exact comparison keeps them apart.
std::optional<SlotIconType> EnumNames<SlotIconType>::Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, SlotIconType>, 8> kNames{
      {{"Normal", SlotIconType::Normal},
       {"NormalHigh", SlotIconType::NormalHigh},
       {"Wild", SlotIconType::Wild},
       {"Scatter", SlotIconType::Scatter},
       {"Bonus", SlotIconType::Bonus},
       {"FreeGame", SlotIconType::FreeGame},
       {"ANY", SlotIconType::ANY},
       {"Custom", SlotIconType::Custom}}};
  return Lookup(kNames, name);
}

// The combined value has only the spelling "FGNG"; the reverse order is not recognised.
std::optional<ReelShowType> EnumNames<ReelShowType>::Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, ReelShowType>, 4> kNames{
      {{"None", ReelShowType::None}, {"NG", ReelShowType::NG}, {"FG", ReelShowType::FG}, {"FGNG", ReelShowType::FGNG}}};
  return Lookup(kNames, name);
}

std::optional<IconFrameType> EnumNames<IconFrameType>::Parse(std::string_view name) {
  // Eight rows serve four kinds, because each has an English and a Chinese spelling that lead to
  // the same value.
  static constexpr std::array<std::pair<std::string_view, IconFrameType>, 8> kNames{
      {{"Default", IconFrameType::Default},
       {"None", IconFrameType::None},
       {"Static", IconFrameType::Static},
       {"Animated", IconFrameType::Animated},
       {"預設", IconFrameType::Default},
       {"無框", IconFrameType::None},
       {"靜態", IconFrameType::Static},
       {"動畫", IconFrameType::Animated}}};
  return Lookup(kNames, name);
}

std::optional<SlotProcessType> EnumNames<SlotProcessType>::Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, SlotProcessType>, 7> kNames{
      {{"LowPay", SlotProcessType::LowPay},
       {"HighPay", SlotProcessType::HighPay},
       {"FreeGame", SlotProcessType::FreeGame},
       {"ScatterGame", SlotProcessType::ScatterGame},
       {"JacketPot", SlotProcessType::JacketPot},
       {"BonusGame", SlotProcessType::BonusGame},
       {"Other", SlotProcessType::Other}}};
  return Lookup(kNames, name);
}

std::optional<SlotProcessTriggerType> EnumNames<SlotProcessTriggerType>::Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, SlotProcessTriggerType>, 4> kNames{
      {{"OnSelectedReel", SlotProcessTriggerType::OnSelectedReel},
       {"OnReelCount", SlotProcessTriggerType::OnReelCount},
       {"Any", SlotProcessTriggerType::Any},
       {"OnConnectedCount", SlotProcessTriggerType::OnConnectedCount}}};
  return Lookup(kNames, name);
}

}  // namespace engine
