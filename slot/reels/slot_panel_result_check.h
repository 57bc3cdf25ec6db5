#pragma once
// The client-side panel evaluator kept beside the server's result. The way check records, per
// symbol and reel, where a symbol (or a Wild standing in for it) lies; the line and any checks find
// nothing. Nothing reads what it finds: the wins shown are the result's own groups.
#include <cstdint>
#include <map>
#include <vector>

#include "slot/engine/slot_game_config.h"

/// One evaluated win.
struct LayoutResultData {
  int32_t IconIndex = 0;
  int32_t ConnectCount = 0;
  std::vector<int32_t> WinPositions;
  float WinMoney = 0;
  LayoutResultData() = default;
  LayoutResultData(int32_t iconIndex, int32_t connectCount, std::vector<int32_t> winPositions)
      : IconIndex(iconIndex), ConnectCount(connectCount), WinPositions(std::move(winPositions)) {}
};

/// The panel evaluator (static only; main thread).
class SlotPanelResultCheck {
 public:
  SlotPanelResultCheck() = delete;

  /// Builds the tables from a configuration.
  static void Initialize(const SlotGameConfig& config);
  /// Forgets the tables (Check does nothing until the next Initialize).
  static void Reset();
  /// True once initialised.
  static bool IsInitialized() { return _isInit; }
  /// By the configured pay mode: the way records; returns none.
  static std::vector<LayoutResultData> Check(const std::vector<int32_t>& panel);
  /// Refreshes the way records of `panel`; returns none.
  static std::vector<LayoutResultData> CheckWayGame(const std::vector<int32_t>& panel);
  /// Returns none.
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
  static inline int32_t _reelCount = 0;
  static inline std::map<int32_t, std::map<int32_t, std::vector<int32_t>>> _wayGameCountRecord;
  static inline std::map<int32_t, int32_t> _iconConnectCount;
  static inline std::vector<int32_t> _reelWildCount;
  static inline std::map<int32_t, std::map<int32_t, float>> _iconConditions;
};
