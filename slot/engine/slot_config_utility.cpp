// The configuration half of SlotUtility: the current machine, its icon tables and the helpers.
#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/log.h"
#include "engine/random.h"
#include "framework/account/player_account_data.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"

namespace {

using ReelTable = std::map<int32_t, std::map<int32_t, std::vector<int32_t>>>;

// Holds all that the configuration half of SlotUtility knows about the machine in use.
// InitIconDataDic derives the tables from config, so a new config means rebuilding them, and
// ClearCurrentSlotConfig replaces the whole object at once.
struct Current {
  // Shared ownership keeps the configuration alive while it is current, and the raw pointers
  // handed out by the getters point into it.
  std::shared_ptr<const SlotGameConfig> config;
  std::shared_ptr<const BetConfig> bet;
  // Icon records by level, copied from the configuration so run-time art swaps stay local.
  std::map<int32_t, std::map<int32_t, SlotGameIconData>> levelToIconDatas;
  // IDs keep the configuration's order within a reel. Every configured level and reel has an
  // entry, even an empty one, so a missing key means an unknown level or reel.
  ReelTable mainGame;  // level -> reel -> icon IDs
  ReelTable freeGame;
  // Missing icons already reported for this configuration: a lookup repeated every spin (such as
  // the last normal symbol of a level whose IDs have gaps) is told once.
  std::set<std::pair<int32_t, int32_t>> missingIcons;
  // Symbols the reels found without a picture, told once as well.
  std::set<std::pair<int32_t, int32_t>> missingPictures;
};

// The function-local static is built on the first call, so the state exists before its first use,
// whatever order static objects start in.
Current& State() {
  static Current current;
  return current;
}

// Returns null for an unknown level or reel. The pointer refers into the table and is valid only
// until InitIconDataDic or ClearCurrentSlotConfig runs.
const std::vector<int32_t>* Find(const ReelTable& table, int32_t level, int32_t reel) {
  auto l = table.find(level);
  if (l == table.end()) return nullptr;
  auto r = l->second.find(reel);
  return r == l->second.end() ? nullptr : &r->second;
}

}  // namespace

// The warning does not stop the call: with no configuration set it still returns null, so callers
// have to test the result.
const SlotGameConfig* SlotUtility::CurrentSlotConfig() {
  if (!State().config)
    engine::log::Warning(
        "_currentSlotConfig為空，請先執行<color=#ff2e2b>SlotConfigUtility.SetCurrentSlotConfig()</color>");
  return State().config.get();
}

const BetConfig* SlotUtility::CurrentBetConfig() {
  if (!State().bet) engine::log::Warning("BetConfig為空");
  return State().bet.get();
}

std::shared_ptr<const SlotGameConfig> SlotUtility::CurrentSlotConfigShared() { return State().config; }

int32_t SlotUtility::CurrentMachine() {
  if (State().config) return State().config->SlotGameID;
  return CurrentSlotGameID;
}

// The bet table is taken from the configuration before the ladder is mapped, because the mapping
// reads it. A null config is accepted: the bet becomes null and InitIconDataDic leaves all tables
// empty.
void SlotUtility::SetCurrentSlotConfig(std::shared_ptr<const SlotGameConfig> config) {
  State().config = std::move(config);
  State().bet = State().config ? State().config->BetConfig : nullptr;
  BetLadder::SetBetLevelMapping(State().bet.get(), Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency());
  InitIconDataDic();
}

// Assigning a fresh Current drops the configuration, the icon copies, the reel tables and the
// already-reported sets together, so none can outlast the others.
void SlotUtility::ClearCurrentSlotConfig() {
  State() = Current{};
  BetLadder::SetBetLevelMapping(nullptr, {});
}

// Rebuilds in three passes: copy the icons, create an empty list for each level and reel, then
// fill the lists. Copying afresh also undoes any art set through SetIconData, and clearing the
// reported sets lets warnings appear again.
void SlotUtility::InitIconDataDic() {
  Current& s = State();
  s.levelToIconDatas.clear();
  s.missingIcons.clear();
  s.missingPictures.clear();
  s.mainGame.clear();
  s.freeGame.clear();
  if (!s.config) return;
  const int reels = s.config->Reels();
  for (const SlotGameIconSetting& set : s.config->IconSetting) {
    auto& icons = s.levelToIconDatas[set.LevelID];
    // Keeps the first record if an ID repeats within a level, since emplace does not overwrite.
    for (const SlotGameIconData& icon : set.NormalIcons) icons.emplace(icon.ID, icon);
  }
  for (const SlotGameIconSetting& set : s.config->IconSetting)
    for (int k = 0; k < reels; ++k) {
      // Indexing alone creates the empty list, so Find can tell a reel without icons (empty list)
      // from a reel that does not exist (null).
      s.mainGame[set.LevelID][k];
      s.freeGame[set.LevelID][k];
    }
  for (const SlotGameIconSetting& set : s.config->IconSetting)
    for (const SlotGameIconData& icon : set.NormalIcons)
      for (size_t k = 0; k < icon.ShowSetting.size() && k < static_cast<size_t>(reels); ++k) {
        const ReelShowType show = icon.ShowSetting[k];
        const auto reel = static_cast<int32_t>(k);
        // FGNG goes into both tables and None into neither. With three reels, an icon showing {NG,
        // FG, FGNG} joins the main lists of reels 0 and 2 and the free lists of reels 1 and 2.
        if (show == ReelShowType::NG || show == ReelShowType::FGNG) s.mainGame[set.LevelID][reel].push_back(icon.ID);
        if (show == ReelShowType::FG || show == ReelShowType::FGNG) s.freeGame[set.LevelID][reel].push_back(icon.ID);
      }
}

// The result points at the run-time copy, so later SetIconData changes show through it. It dangles
// once the tables are rebuilt or cleared.
const SlotGameIconData* SlotUtility::GetIconData(int32_t levelID, int32_t iconID) {
  auto level = State().levelToIconDatas.find(levelID);
  if (level == State().levelToIconDatas.end()) {
    engine::log::Warning("未包含LevelID:{}", levelID);
    return nullptr;
  }
  auto icon = level->second.find(iconID);
  if (icon == level->second.end()) {
    // The insert succeeds only the first time a pair is seen, which limits the warning to once per
    // level and icon.
    if (State().missingIcons.insert({levelID, iconID}).second) engine::log::Warning("未包含IconID:{}", iconID);
    return nullptr;
  }
  return &icon->second;
}

// Asking also records the pair, so a second call with the same arguments returns false until the
// configuration is set again or cleared.
bool SlotUtility::FirstMissingPicture(int32_t levelID, int32_t iconID) {
  return State().missingPictures.insert({levelID, iconID}).second;
}

// Probes IDs upward from 0 to one below the level's icon count, so the lowest matching ID wins. A
// result of 0 can mean icon 0, no match or an unknown level.
int32_t SlotUtility::GetIconIndexByType(int32_t levelID, SlotIconType slotIconType) {
  auto level = State().levelToIconDatas.find(levelID);
  if (level == State().levelToIconDatas.end()) {
    engine::log::Warning("未包含LevelID:{}", levelID);
    return 0;
  }
  const auto count = static_cast<int32_t>(level->second.size());
  for (int32_t id = 0; id < count; ++id) {
    auto icon = level->second.find(id);
    if (icon != level->second.end() && icon->second.Type == slotIconType) return icon->second.ID;
  }
  return 0;
}

// Changes only the run-time copy; the shared configuration stays const. Both names are overwritten
// together, so pass the current value for the one that should stay.
void SlotUtility::SetIconData(int32_t levelID, int32_t iconID, const std::string& sprite,
                              const std::string& animatedObject) {
  auto level = State().levelToIconDatas.find(levelID);
  if (level == State().levelToIconDatas.end()) {
    engine::log::Warning("未包含LevelID:{}", levelID);
    return;
  }
  auto icon = level->second.find(iconID);
  if (icon == level->second.end()) {
    engine::log::Warning("未包含IconID:{}", iconID);
    return;
  }
  icon->second.SpriteIconNormal = sprite;
  icon->second.AnimatedIconObj = animatedObject;
}

// An unknown level gives nullopt, while a known level without such icons gives an empty map. The
// records are copies and do not follow later SetIconData calls.
std::optional<std::map<int32_t, SlotGameIconData>> SlotUtility::GetCallGameData(int32_t levelID) {
  auto level = State().levelToIconDatas.find(levelID);
  if (level == State().levelToIconDatas.end()) {
    engine::log::Warning("未包含LevelID:{}", levelID);
    return std::nullopt;
  }
  std::map<int32_t, SlotGameIconData> result;
  for (const auto& [id, icon] : level->second)
    if (icon.CallGameCount > 0) result.emplace(id, icon);
  return result;
}

const SlotIconFrameConfig* SlotUtility::GetCallGameData() {
  if (!State().config) {
    engine::log::Warning("尚無指定SlotConfig");
    return nullptr;
  }
  return &State().config->LayoutData.FrameConfig;
}

// Null means the level or reel is not configured; an empty list means no icon may appear there in
// that mode.
const std::vector<int32_t>* SlotUtility::AllowedIcons(int32_t levelID, int32_t reel, bool freeGame) {
  return Find(freeGame ? State().freeGame : State().mainGame, levelID, reel);
}

// The game mode picks the table, then one entry is drawn at random. Modes outside the switch,
// unknown levels or reels and empty lists give 0, which can also be a real icon ID.
int32_t SlotUtility::GetRandomIconIDOnReel(int32_t gameLevel, int32_t reel, bool isNotWild) {
  const CurrentSlotGameType mode = GameModeStack::GetGameState();
  bool freeGame = false;
  int32_t first = 0;
  switch (mode) {
    // Leaves out the wild by position, not by type, so it relies on the wild being first in the
    // reel's list. With 5 icons the draw covers indexes 1 to 4. The flag has no effect in the
    // free-game modes.
    case CurrentSlotGameType::InMG: first = isNotWild ? 1 : 0; break;
    case CurrentSlotGameType::InFG:
    case CurrentSlotGameType::InScatter:
    case CurrentSlotGameType::InHG: freeGame = true; break;
    default: return 0;
  }
  const ReelTable& table = freeGame ? State().freeGame : State().mainGame;
  if (table.find(gameLevel) == table.end()) {
    engine::log::Warning("無gamelevel:{}:Default", gameLevel);
    return 0;
  }
  const std::vector<int32_t>* icons = Find(table, gameLevel, reel);
  if (!icons) {
    engine::log::Warning("無此Reel編號:{}:Default", reel);
    return 0;
  }
  const auto n = static_cast<int32_t>(icons->size());
  if (n == 0) {
    engine::log::Warning("Reel {} of level {} has no {} icon", reel, gameLevel, freeGame ? "free-game" : "main-game");
    return 0;
  }
  if (first >= n) return (*icons)[0];  // only the wild is allowed: nothing else to draw
  return (*icons)[static_cast<size_t>(engine::Random::Range(first, n))];
}

std::optional<std::vector<int32_t>> SlotUtility::GetCellsOnCertainReel(int32_t reelIndex,
                                                                       std::span<const int32_t> board) {
  const SlotGameConfig* config = CurrentSlotConfig();
  if (!config) return std::nullopt;
  const int reels = config->Reels(), rows = config->Rows();
  if (reelIndex < 0 || reelIndex >= reels) {
    engine::log::Error("指定轉輪Index:{}超出表定轉輪數量", reelIndex);
    return std::nullopt;
  }
  // With the size matched, the largest index read below, reels * rows - 1, stays inside the board.
  if (board.size() != static_cast<size_t>(reels * rows)) {
    engine::log::Error("版面獎圖數量{}與輪轉框尺寸{}不符", board.size(), reels * rows);
    return std::nullopt;
  }
  std::vector<int32_t> cells;
  cells.reserve(static_cast<size_t>(rows));
  // The board is stored row by row, so one reel's cells lie a full row apart. With 5 reels and 3
  // rows, reel 2 reads cells 2, 7 and 12, top row first.
  for (int i = 0; i < rows; ++i) cells.push_back(board[static_cast<size_t>(reelIndex + i * reels)]);
  return cells;
}

engine::Decimal SlotUtility::CutDecimalWithN(const engine::Decimal& d, int n) {
  return d.Cut(std::clamp(n, 0, engine::Decimal::kMaxScale));
}

// Draws distinct non-zero values from rang[0] up to but not including rang[1]. If the range holds
// fewer than count, it returns all it has, in random order, after a warning.
std::vector<int32_t> SlotUtility::RangRandomNum(std::span<const int32_t> rang, int count) {
  std::vector<int32_t> result;
  if (rang.size() < 2 || count <= 0) return result;
  // 64-bit bounds keep hi - lo from overflowing when the range spans most of int32_t. A reversed
  // range gets size 0.
  const int64_t lo = rang[0], hi = rang[1];
  const int64_t size = std::max<int64_t>(hi - lo, 0);
  // Zero is never drawn, so a range containing it offers one value fewer: [-2, 3) has 5 integers
  // but 4 available.
  const int64_t available = size - ((lo <= 0 && 0 < hi) ? 1 : 0);
  const int64_t wanted = std::min<int64_t>(count, available);
  if (wanted < count)
    engine::log::Warning("RangRandomNum: [{}, {}) holds {} values, {} asked", lo, hi, std::max<int64_t>(available, 0),
                         count);
  if (wanted <= 0) return result;
  result.reserve(static_cast<size_t>(wanted));
  // Asking for 3 of 10 values takes this branch (6 <= 10); asking for 6 of 10 goes to the shuffled
  // pool (12 > 10).
  if (wanted * 2 <= available) {
    // Sparse draw: rejection of repeats ends fast while at most half the values are taken.
    std::unordered_set<int32_t> taken;
    while (static_cast<int64_t>(result.size()) < wanted) {
      const int32_t v = engine::Random::Range(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
      if (v != 0 && taken.insert(v).second) result.push_back(v);
    }
    return result;
  }
  // Dense draw: at most 2 x count candidates, partially shuffled.
  std::vector<int32_t> pool;
  pool.reserve(static_cast<size_t>(available));
  for (int64_t v = lo; v < hi; ++v)
    if (v != 0) pool.push_back(static_cast<int32_t>(v));
  // Each pick is swapped into slot i and later draws start at i + 1, so no value repeats. Since
  // wanted is at most the pool size, the range is never empty.
  for (int64_t i = 0; i < wanted; ++i) {
    const int32_t j = engine::Random::Range(static_cast<int32_t>(i), static_cast<int32_t>(pool.size()));
    std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(j)]);
    result.push_back(pool[static_cast<size_t>(i)]);
  }
  return result;
}
