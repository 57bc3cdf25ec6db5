#pragma once
// The bet ladder of one slot session: the amounts the player steps through, grouped in bet levels,
// and the level selection on the server whenever the amount crosses into another level. Two modes
// by BetConfig.DefaultDataIndex: -1 steps over every amount of the current currency, level after
// level (no wrap); k >= 0 steps around the single row k (wrapping), and the amount sent is the one
// shown. The currency code is matched without regard to case everywhere.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "slot/engine/slot_game_config.h"

/// A ladder position: its level (counted from 1) and amount.
struct BetDataC {
  int32_t level = 0;
  double betmoney = 0;
};

/// Where the fixed-row position stands.
enum class BetMoneyIndexType : int32_t { CanAdd = 0, CanMinus = 1, CanAddAndMinus = 2 };

/// What the ladder asks of the rest of the client; every operation may be left as is (no-op).
class BetLevelServices {
 public:
  virtual ~BetLevelServices() = default;
  /// Sends the level (counted from 1) to the server; calls `onReply` when answered (at once offline).
  virtual void SelectGameLevel(int32_t /*serverLevel*/, std::function<void()> onReply) { onReply(); }
  /// Opens / closes the full-screen input mask.
  virtual void OpenMask() {}
  virtual void CloseMask() {}
  /// Resets the reels' symbol groups to the level's defaults.
  virtual void UpdateGroupToDefault() {}
  /// Refreshes the interface's bet buttons.
  virtual void UpdateBetButtons() {}
  /// Broadcasts "UpdaetItemIcon" with the level counted from 0.
  virtual void UpdateItemIcon(int32_t /*level*/) {}
  /// Broadcasts "UpdaetJpInfo" with the amount.
  virtual void UpdateJpInfo(double /*betMoney*/) {}
};

/// One session's bet ladder.
class BetLadder {
 public:
  /// A ladder over `config` for the currency `currency` ("gcn", "scn"); `services` must outlive it
  /// (null: no-op services).
  BetLadder(const BetConfig* config, std::string currency, BetLevelServices* services);

  /// The bet level last selected, counted from 0 (outlives the session).
  static int32_t LevelID() { return levelID_; }
  /// Logs "切換LevelID為:{level}" and stores it; no server request.
  static void SetGameLevel(int32_t levelID);
  /// Rebuilds the amount-to-level map from `config`'s entry for `currency`.
  static void SetBetLevelMapping(const BetConfig* config, std::string_view currency);
  /// The level of `bet` counted from 0; 0 for an unknown amount.
  static int32_t GetLevelIDByBetAmound(double bet);

  /// Session start: fills the ladder, resets the level to 0 without a request, then either adopts
  /// a resumed `betMoney` (UpdateLevelByBetMoney) or starts at the first amount.
  void Start();
  /// One step up / down; returns the new amount (also `betMoney`).
  double AddBetMoneyIndex();
  double MinusBetMoneyIndex();
  /// Where the fixed-row position stands.
  BetMoneyIndexType CheckBetMoneyIndex() const;
  /// Sets the fixed-row position.
  void SetBetMoneyIndex(int32_t level) { currentBetIndex_ = level; }
  /// The first amount of level `levelID` (counted from 0); moves the ladder position to it.
  double GetDefaultAmountByLevel(int32_t levelID);
  /// Asks the server for the level of `betMoney` when it differs from the last one.
  void UpdateBetLevel();
  /// UpdateBetLevel, then "UpdaetJpInfo" with `betMoney`.
  void UpdateLevelByBetMoney();
  /// Selects `level` (from 0) on the server; with `initAlready` and the same level: nothing.
  void SetBetLevel(int32_t level, std::function<void()> onSetFinished, bool initAlready);

  /// The fixed-row amount at the fixed-row position (0 outside fixed-row mode).
  double BetMoney() const;
  /// True in fixed-row mode.
  bool FixedRow() const { return fixedRow_; }
  /// Amounts are shown as integers.
  bool IsBetMoneyInt() const { return config_ && config_->IsBetMoneyInt; }

  /// The amount every spin sends.
  double betMoney = 0;
  /// Ladder mode: position, positions and amounts.
  int32_t curIndex = 0;
  std::vector<BetDataC> betDatas;
  std::vector<double> betMoneys;
  /// Fixed-row position (ladder mode: the current level counted from 0).
  int32_t currentBetIndex() const { return currentBetIndex_; }

 private:
  void AfterStep();

  const BetConfig* config_;
  std::string currency_;
  BetLevelServices* services_;
  bool fixedRow_ = false;
  std::vector<double> currentBetMoneys_;
  int32_t currentBetIndex_ = 0;

  std::shared_ptr<char> alive_ = std::make_shared<char>(0);  // watched by pending level answers

  static inline int32_t levelID_ = 0;
  static inline std::map<double, int32_t> betAmountToLevel_;
};
