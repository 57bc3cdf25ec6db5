#pragma once
// The client-side panel evaluator kept beside the server's result. The way check records, per
// symbol and reel, where a symbol (or a Wild standing in for it) lies; the line check finds the
// configured paylines that a run of one symbol (Wilds standing in) covers from the leftmost reel,
// which serves offline panels that carry no win data. The server's result stays the source of wins.
#include <cstdint>
#include <map>
#include <vector>

#include "slot/engine/slot_game_config.h"

struct LineShapeData;

/// One evaluated win.
struct LayoutResultData {
  int32_t IconIndex = 0;
  int32_t ConnectCount = 0;
  std::vector<int32_t> WinPositions;
  float WinMoney = 0;
  /// The payline (line check only; -1 otherwise).
  int32_t LineID = -1;
  LayoutResultData() = default;
  LayoutResultData(int32_t iconIndex, int32_t connectCount, std::vector<int32_t> winPositions)
      : IconIndex(iconIndex), ConnectCount(connectCount), WinPositions(std::move(winPositions)) {}
};

/// The panel evaluator (static only; main thread).
class SlotPanelResultCheck {
 public:
  SlotPanelResultCheck() = delete;

  /// The fewest connected reels a payline win needs.
  static constexpr int32_t kMinLineRun = 3;

  /// Builds the tables from a configuration (and its paylines, for the line check).
  static void Initialize(const SlotGameConfig& config, const std::vector<LineShapeData>* lines = nullptr);
  /// Forgets the tables (Check does nothing until the next Initialize).
  static void Reset();
  /// True once initialised.
  static bool IsInitialized() { return _isInit; }
  /// By the configured pay mode: the way records (returns none), the line wins, or none.
  static std::vector<LayoutResultData> Check(const std::vector<int32_t>& panel);
  /// Refreshes the way records of `panel`; returns none.
  static std::vector<LayoutResultData> CheckWayGame(const std::vector<int32_t>& panel);
  /// The payline wins of `panel`, line by line.
  static std::vector<LayoutResultData> CheckLineGame(const std::vector<int32_t>& panel);
  /// Returns none.
  static std::vector<LayoutResultData> CheckAnyGame(const std::vector<int32_t>& panel);
  /// Empties every per-reel cell list and zeroes the Wild counts.
  static void ClearWayGameRecord();
  /// Connected-reel runs of the current records (every symbol, from the left).
  static std::vector<LayoutResultData> ConnectCounts();
  /// Keeps the results whose symbol pays their connect count (sets WinMoney).
  static void FilterByPayTable(std::vector<LayoutResultData>& results);

  /// The cells of `symbol` on `reel` in the way records (Wild cells included for other symbols).
  static const std::vector<int32_t>* Cells(int32_t symbol, int32_t reel);
  /// Wilds per reel in the way records.
  static const std::vector<int32_t>& ReelWildCount() { return _reelWildCount; }
  /// The way pay of `symbol` for `connect` reels; 0 when none.
  static float Pay(int32_t symbol, int32_t connect);

 private:
  static inline bool _isInit = false;
  static inline std::vector<int32_t> _wilds;
  static inline std::vector<SlotGameIconData> _icons;
  static inline SlotGameType _gameType = SlotGameType::LineGame;
  static inline int32_t _reelCount = 0, _rowCount = 0;
  static inline std::map<int32_t, std::map<int32_t, std::vector<int32_t>>> _wayGameCountRecord;
  static inline std::map<int32_t, int32_t> _iconConnectCount;
  static inline std::vector<int32_t> _reelWildCount;
  static inline std::map<int32_t, std::map<int32_t, float>> _iconConditions;
  static inline std::vector<std::vector<int32_t>> _lineCells;  // per line: the row on each reel
};
