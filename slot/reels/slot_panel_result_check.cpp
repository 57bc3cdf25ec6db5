/*
 * Records where each symbol lies on a panel of symbol IDs and prices runs of neighbouring reels
 * from the configured way pays. Initialize must run first, as it creates the per-symbol maps that
 * CheckWayGame fills; Check hands back an empty list and leaves its findings in static state. To
 * get wins, call ConnectCounts on those records, then FilterByPayTable on its output. Each way
 * check overwrites the records of the one before.
 */
#include "slot/reels/slot_panel_result_check.h"

#include <algorithm>

#include "engine/log.h"
#include "slot/engine/bet_ladder.h"

void SlotPanelResultCheck::Initialize(const SlotGameConfig& config) {
  _gameType = config.GameType;
  _iconConditions.clear();
  _wayGameCountRecord.clear();
  _reelWildCount.clear();
  _wilds.clear();
  _icons.clear();
  _iconConnectCount.clear();
  _reelCount = config.Reels();
  const int32_t level = BetLadder::LevelID();
  if (level >= 0 && static_cast<size_t>(level) < config.IconSetting.size()) {
    for (const SlotGameIconData& icon : config.IconSetting[static_cast<size_t>(level)].NormalIcons) {
      if (icon.WayGameScoreSetting.empty()) continue;
      auto& table = _iconConditions[icon.ID];
      int32_t top = 0;
      float topPay = 0;
      for (const WayGameIconScoreData& step : icon.WayGameScoreSetting) {
        table[step.ConnectCount] = step.Reward;
        if (step.ConnectCount >= top) top = step.ConnectCount, topPay = step.Reward;
      }
      // Connect counts above the highest configured step get that step's pay: steps 3 and 4 paying
      // 5 and 10 on 5 reels add a count of 5 paying 10. Gaps below the top stay unpaid.
      for (int32_t n = top + 1; n <= _reelCount; ++n) table[n] = topPay;
    }
  }
  if (!config.IconSetting.empty()) {
    for (const SlotGameIconData& icon : config.IconSetting.front().NormalIcons) {
      _icons.push_back(icon);
      if (icon.Type == SlotIconType::Wild) _wilds.push_back(icon.ID);
      auto& perReel = _wayGameCountRecord[icon.ID];
      for (int32_t r = 0; r < _reelCount; ++r) perReel[r];
      _iconConnectCount[icon.ID] = 0;
    }
  }
  _reelWildCount.assign(static_cast<size_t>(std::max(_reelCount, 0)), 0);
  _isInit = true;
}

// Only the flag changes: Pay and Cells go on answering from the old maps until the next
// Initialize.
void SlotPanelResultCheck::Reset() { _isInit = false; }

std::vector<LayoutResultData> SlotPanelResultCheck::Check(const std::vector<int32_t>& panel) {
  if (!_isInit) return {};
  switch (_gameType) {
    case SlotGameType::WayGame: return CheckWayGame(panel);
    case SlotGameType::LineGame: return CheckLineGame(panel);
    default: return CheckAnyGame(panel);
  }
}

void SlotPanelResultCheck::ClearWayGameRecord() {
  for (auto& [symbol, perReel] : _wayGameCountRecord)
    for (auto& [reel, cells] : perReel) cells.clear();
  std::fill(_reelWildCount.begin(), _reelWildCount.end(), 0);
}

std::vector<LayoutResultData> SlotPanelResultCheck::CheckWayGame(const std::vector<int32_t>& panel) {
  ClearWayGameRecord();
  const int32_t R = _reelCount;
  if (R <= 0) return {};
  auto isWild = [](int32_t s) { return std::find(_wilds.begin(), _wilds.end(), s) != _wilds.end(); };
  for (int32_t r = 0; r < R; ++r) {
    // The panel is stored row by row, so stepping by the reel count stays on one reel: with 5
    // reels, reel 2 reads cells 2, 7 and 12.
    for (size_t cell = static_cast<size_t>(r); cell < panel.size(); cell += static_cast<size_t>(R)) {
      const int32_t s = panel[cell];
      auto symbol = _wayGameCountRecord.find(s);
      if (symbol == _wayGameCountRecord.end()) continue;  // an unknown symbol is not recorded
      symbol->second[r].push_back(static_cast<int32_t>(cell));
      if (isWild(s)) ++_reelWildCount[static_cast<size_t>(r)];
    }
  }
  // A reel's Wild cells are then added to each other symbol, even one with no cell of its own
  // there. Wild symbols are passed over, or their lists would take in their own cells twice.
  for (int32_t r = 0; r < R; ++r) {
    if (_reelWildCount[static_cast<size_t>(r)] == 0) continue;
    for (int32_t w : _wilds) {
      const std::vector<int32_t> wildCells = _wayGameCountRecord[w][r];
      for (auto& [symbol, perReel] : _wayGameCountRecord) {
        if (isWild(symbol)) continue;
        perReel[r].insert(perReel[r].end(), wildCells.begin(), wildCells.end());
      }
    }
  }
  return {};
}

std::vector<LayoutResultData> SlotPanelResultCheck::ConnectCounts() {
  std::vector<LayoutResultData> out;
  for (auto& [symbol, perReel] : _wayGameCountRecord) {
    int32_t runStart = -1;
    // The extra pass at r == _reelCount closes a run that reaches the last reel, which is kept
    // only from length 2. Cells on reels 0, 1, 2 and 4 of 5 give one run of length 3; the lone
    // reel 4 is dropped, while a lone reel 0 before a gap would be listed.
    for (int32_t r = 0; r <= _reelCount; ++r) {
      const bool has = r < _reelCount && !perReel[r].empty();
      if (has && runStart < 0) runStart = r;
      if (has || runStart < 0) continue;
      const int32_t length = r - runStart;
      if (r < _reelCount || length >= 2) {
        std::vector<int32_t> cells;
        for (int32_t k = runStart; k < r; ++k) cells.insert(cells.end(), perReel[k].begin(), perReel[k].end());
        out.emplace_back(symbol, length, std::move(cells));
      }
      runStart = -1;
    }
  }
  return out;
}

float SlotPanelResultCheck::Pay(int32_t symbol, int32_t connect) {
  auto table = _iconConditions.find(symbol);
  if (table == _iconConditions.end()) return 0;
  auto pay = table->second.find(connect);
  return pay == table->second.end() ? 0 : pay->second;
}

void SlotPanelResultCheck::FilterByPayTable(std::vector<LayoutResultData>& results) {
  // Walking backwards keeps the indexes still to visit valid after an erase.
  for (size_t i = results.size(); i-- > 0;) {
    auto table = _iconConditions.find(results[i].IconIndex);
    if (table == _iconConditions.end() || !table->second.contains(results[i].ConnectCount)) {
      results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The configured reward as it stands, not multiplied by the number of cells or by a bet.
    results[i].WinMoney = table->second[results[i].ConnectCount];
  }
  engine::log::Info("篩選出{}個結果", results.size());
}

const std::vector<int32_t>* SlotPanelResultCheck::Cells(int32_t symbol, int32_t reel) {
  auto s = _wayGameCountRecord.find(symbol);
  if (s == _wayGameCountRecord.end()) return nullptr;
  auto r = s->second.find(reel);
  // The pointer leads into the live map: the next way check changes the list, and Initialize
  // invalidates the pointer.
  return r == s->second.end() ? nullptr : &r->second;
}

std::vector<LayoutResultData> SlotPanelResultCheck::CheckLineGame(const std::vector<int32_t>& /*panel*/) { return {}; }

std::vector<LayoutResultData> SlotPanelResultCheck::CheckAnyGame(const std::vector<int32_t>& /*panel*/) { return {}; }
