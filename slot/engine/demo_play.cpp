/*
 * Supplies spin panels without a server. Load fills demowhellsData, GetWhellData hands out one
 * panel per call, and ToResult turns a panel into a spin result. Both debug events work through
 * the same two fields: they place a panel in whellsData and raise demofreegame, which the next
 * GetWhellData lowers again. SetDemoFreeGame looks in the built-in table first and then in a table
 * of references into the loaded lists, so only the second kind depends on a successful Load.
 */
#include "slot/engine/demo_play.h"

#include <charconv>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"

namespace {

// One prepared panel. The cell lists hold indices into `whell` and are used unchecked, so each
// must be below its size.
struct BuiltIn {
  int32_t machine;
  const char* mode;
  std::vector<int32_t> whell;
  uint32_t type;
  std::vector<int32_t> awardCells;  // cells with award 100
  std::vector<int32_t> logoCells;   // cells with logo 1
  std::vector<int32_t> pinCells;
  // Tells "leave the sprites alone" (false) from "set them", which may also mean setting an empty
  // list, as machine 111 "JP" does.
  bool setSprites;
  std::vector<int32_t> sprites;
  bool goldReel2 = false;
};

// The table is built on the first call and then shared, so references to its entries stay valid.
const std::vector<BuiltIn>& BuiltIns() {
  static const std::vector<BuiltIn> table = {
      {5,
       "BG",
       {2, 13, 3, 10, 8, 2, 8, 0, 11, 12, 2, 7, 5, 8, 7, 2, 6, 12, 10, 9},
       4,
       {},
       {},
       {0, 5, 7, 10, 15},
       false,
       {}},
      {5, "FG", {9, 12, 10, 9, 4, 7, 13, 12, 12, 7, 11, 11, 13, 8, 0, 13, 7, 9, 5, 6}, 2, {}, {}, {}, true, {13}},
      {6, "BG", {4, 0, 7, 11, 4, 10, 8, 6, 8, 6, 9, 1, 3, 2, 8}, 4, {}, {12, 13}, {}, true, {1, 2, 3}},
      {6, "AG", {1, 6, 12, 4, 4, 8, 12, 12, 10, 6, 10, 9, 12, 11, 7}, 16, {}, {}, {}, true, {12}},
      {11, "FG", {12, 10, 12, 10, 12, 11, 7, 6, 4, 9, 9, 3, 7, 2, 4, 10, 8, 4, 4, 10}, 2, {}, {}, {}, false, {}, true},
      {16, "BG", {12, 3, 9, 0, 6, 1, 4, 10, 4, 13, 2, 13, 13, 10, 3}, 4, {}, {}, {}, true, {13}},
      {111, "JP", {1, 3, 13, 8, 11, 2, 1, 0, 13, 9, 3, 13, 7, 6, 5}, 8, {2, 8, 11}, {}, {}, true, {}},
      {111, "FG", {1, 3, 1, 8, 11, 12, 0, 0, 0, 9, 3, 12, 7, 6, 5}, 2, {5, 11}, {}, {}, true, {0}},
      {111, "AG", {1, 4, 12, 9, 12, 12, 12, 2, 12, 4, 3, 11, 12, 6, 5}, 16, {2, 4, 5, 6, 8, 12}, {}, {}, true, {12}},
      {112, "JP", {2, 9, 13, 0, 1, 7, 2, 13, 0, 13, 10, 8, 13, 13, 2}, 8, {2, 7, 9, 12, 13}, {}, {}, true, {2, 13, 0}},
      {112, "FG", {4, 11, 1, 12, 0, 12, 6, 1, 3, 0, 7, 12, 13, 3, 0}, 2, {12}, {}, {}, true, {12}},
      {113, "FG", {10, 1, 4, 5, 10, 7, 9, 2, 1, 8, 2, 4, 10, 6, 1}, 2, {}, {}, {}, true, {10}},
      {113, "BG", {7, 1, 11, 7, 4, 1, 9, 2, 11, 1, 2, 11, 4, 6, 0}, 4, {}, {}, {}, true, {11}},
      {114, "BG", {12, 3, 9, 0, 6, 1, 4, 10, 4, 13, 2, 13, 13, 2, 3}, 4, {0}, {}, {}, true, {13}},
      {114, "AG", {1, 4, 12, 9, 12, 12, 12, 2, 12, 4, 3, 11, 12, 6, 5}, 17, {2, 4, 5, 6, 8, 12}, {}, {}, true, {12}},
      {118, "FG", {10, 12, 7, 6, 11, 12, 9, 12, 12, 5, 8, 5, 6, 8, 10}, 3, {}, {}, {}, true, {12}},
  };
  return table;
}

// Machines whose feature panels are entries of a demo list: (machine, mode, list, entry); list -1:
// the machine's own list, else the list at that position.
struct ListEntry {
  int32_t machine;
  const char* mode;
  int list;
  size_t entry;
};
constexpr ListEntry kListEntries[] = {
    {7, "FG", -1, 7}, {7, "BG", -1, 5}, {120, "AG", 8, 4}, {120, "FG", 8, 4}, {120, "BG", 8, 5}};

// A machine counts as listed when either table names it, whatever the mode.
bool MachineListed(int32_t machine) {
  for (const BuiltIn& b : BuiltIns())
    if (b.machine == machine) return true;
  for (const ListEntry& e : kListEntries)
    if (e.machine == machine) return true;
  return false;
}

}  // namespace

bool DemoSpinSource::Load(std::string_view resourcePath) {
  std::optional<nlohmann::json> data = engine::Resources::LoadJson(resourcePath);
  if (!data) {
    engine::log::Error("DemoWhells {}: missing or not JSON", resourcePath);
    return false;
  }
  // Collects the field problems met while reading. One entry is enough to refuse the resource,
  // even if Read itself returned true.
  std::set<std::string> reported;
  engine::FieldContext ctx{std::string(resourcePath), "", "DemoWhells", nullptr, nullptr, &reported};
  engine::Fields fields(*data, ctx);
  // Read into a local list first, so a refused resource leaves the panels already loaded
  // untouched.
  std::vector<DemowhellsData> lists;
  if (!fields.Read("demowhellsData", lists) || !reported.empty()) {
    engine::log::Error("DemoWhells {}: refused (demowhellsData missing or broken)", resourcePath);
    return false;
  }
  demowhellsData = std::move(lists);
  return true;
}

// The first list with a matching GameID wins. The pointer leads into demowhellsData, so it must
// not be kept across a Load.
const std::vector<WhellsData>* DemoSpinSource::PanelsOf(int32_t machine) const {
  for (const DemowhellsData& d : demowhellsData)
    if (d.GameID == machine) return &d.demowhells;
  return nullptr;
}

WhellsData DemoSpinSource::GetWhellData(int32_t machine) {
  if (demofreegame) {
    // Lowered before returning, so the prepared panel serves one spin and the following call draws
    // at random again.
    demofreegame = false;
    return whellsData;
  }
  const std::vector<WhellsData>* panels = PanelsOf(machine);
  if (!panels || panels->empty()) {
    engine::log::Error(">>> SlotGameID [{}] is Empty data", machine);
    return WhellsData{};
  }
  // The index is not checked here, so the draw relies on Range leaving out its upper bound: 8
  // panels need 0 to 7.
  return (*panels)[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(panels->size())))];
}

bool DemoSpinSource::SetDemoWhells(std::string_view text, int32_t machine, bool online) {
  if (online) {
    engine::log::Warning("SetDemoWhells: debug panels act only offline");
    return false;
  }
  int n = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  const std::vector<WhellsData>* panels = PanelsOf(machine);
  // The end check refuses trailing text such as "3x", which from_chars would otherwise read as 3.
  // The order matters: `panels` is tested before it is dereferenced, and n < 0 before the cast to
  // an unsigned type.
  if (ec != std::errc() || end != text.data() + text.size() || !panels || n < 0 ||
      static_cast<size_t>(n) >= panels->size()) {
    engine::log::Warning("SetDemoWhells: no panel \"{}\" for machine {}", text, machine);
    return false;
  }
  // Reached only after all checks, so a refused text leaves an earlier prepared panel in place.
  demofreegame = true;
  whellsData = (*panels)[static_cast<size_t>(n)];
  return true;
}

bool DemoSpinSource::SetDemoFreeGame(std::string_view mode, int32_t machine, bool online) {
  if (online) {
    engine::log::Warning("SetDemoFreeGame: debug panels act only offline");
    return false;
  }
  if (!MachineListed(machine)) return false;
  demofreegame = true;
  for (const BuiltIn& b : BuiltIns()) {
    // `mode` is a string_view, so this compares the characters and not the pointers.
    if (b.machine != machine || mode != b.mode) continue;
    const size_t cells = b.whell.size();
    whellsData.whell = b.whell;
    whellsData.Odd = 0;
    // Logos and awards are refilled with zeros to the panel's size first, which wipes the marks of
    // an earlier panel. Machine 6 "BG" then gets 15 logos, with 1 at cells 12 and 13.
    whellsData.logos.assign(cells, 0);
    for (int32_t c : b.logoCells) whellsData.logos[static_cast<size_t>(c)] = 1;
    whellsData.award.assign(cells, 0);
    for (int32_t c : b.awardCells) whellsData.award[static_cast<size_t>(c)] = 100;
    if (!b.pinCells.empty()) {
      whellsData.pinning.assign(cells, false);
      for (int32_t c : b.pinCells) whellsData.pinning[static_cast<size_t>(c)] = true;
    }
    // One item per reel, five in all; only the third reel is filled with ones.
    if (b.goldReel2)
      whellsData.goldReels = {goldReelsItem({0, 0, 0, 0}), goldReelsItem({0, 0, 0, 0}), goldReelsItem({1, 1, 1, 1}),
                              goldReelsItem({0, 0, 0, 0}), goldReelsItem({0, 0, 0, 0})};
    whellsData.resultProcessType = b.type;
    if (b.setSprites) whellsData.awardspriteIndex = b.sprites;
    return true;
  }
  for (const ListEntry& e : kListEntries) {
    if (e.machine != machine || mode != e.mode) continue;
    // A negative list means the machine's own list, found by GameID; otherwise the number is a
    // position in demowhellsData. Machine 7 "FG" takes entry 7 of its own list, while machine 120
    // "BG" takes entry 5 of the list at position 8, whatever GameID that list carries.
    const std::vector<WhellsData>* panels = e.list < 0 ? PanelsOf(machine)
                                                       : (static_cast<size_t>(e.list) < demowhellsData.size()
                                                              ? &demowhellsData[static_cast<size_t>(e.list)].demowhells
                                                              : nullptr);
    if (!panels || e.entry >= panels->size()) {
      engine::log::Warning("SetDemoFreeGame: the demo list has no entry {} for mode {}", e.entry, mode);
      // Lowered again, so the next spin does not take whellsData as a prepared panel.
      demofreegame = false;
      return false;
    }
    whellsData = (*panels)[e.entry];
    return true;
  }
  engine::log::Error(">>> 無對應模式");
  return false;
}

// Builds a fresh result on each call. With the bet fixed at 1, `Odd` serves directly as the win
// amount. Pinning, gold reels and award sprites are not carried over, so code that needs them must
// read the panel itself.
std::shared_ptr<BetResultData> DemoSpinSource::ToResult(const WhellsData& panel) {
  auto result = std::make_shared<BetResultData>();
  result->Panel = panel.whell;
  result->Logos = panel.logos;
  result->WinMoney = engine::Decimal::FromDouble(panel.Odd);
  result->BetMoney = 1.0;
  result->MultiWild = panel.MultiWild;
  result->award = panel.award;
  result->ProcessFlag = panel.resultProcessType;
  return result;
}
