#pragma once
// The client's record of one spin or one feature step of a slot machine: built from the slot
// game server's spin reply or from the state to resume when a machine is entered, then handed
// on and read by the session controller, the result chain, the reels and the feature layouts.
// A plain record: whoever builds it hands it on and nobody changes it afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/decimal.h"

/// One spin or feature step.
class BetResultData {
 public:
  /// The player's balance after the spin (spin replies only).
  double blance = 0;
  /// The reply's balance was missing or refused (not an amount the client can show): the shown
  /// balance keeps its last good value instead of `blance`.
  bool balanceKept = false;
  /// The round identifier.
  std::string roundID;
  /// The win of this spin or step.
  engine::Decimal WinMoney;
  /// The bet of the round in progress (resume data only).
  double BetMoney = 0;
  /// Machine-specific values read by the theme layouts.
  std::vector<double> PrepareFields;
  /// Any-game (hold-and-collect) count.
  int32_t AGTimes = 0;
  /// Free-game count.
  int32_t FGTimes = 0;
  /// Bonus-game count.
  int32_t BGTimes = 0;
  /// High-game count.
  int32_t HGTimes = 0;
  /// Jackpot-game count.
  int32_t JPTimes = 0;
  /// The count at index 4 of the server's feature counts.
  int32_t SMTimes = 0;
  /// Free-game retrigger count.
  int32_t RetriggerTimes = 0;
  /// The win multiplier (0 when the server sends none).
  double MultiWild = 0;
  /// The final panel: one symbol ID per cell, row-major (cell = reel + row x reels).
  std::vector<int32_t> Panel;
  /// The panel as first shown before a symbol switch; empty when there is none.
  std::vector<int32_t> onSwitchPanel;
  /// The feature bits of the result (`ResultProcessType`; spin replies and local builders only).
  uint32_t ProcessFlag = 0;
  /// True only in the settlement replay: the low-pay presentation is skipped.
  bool OnlyHighPay = false;
  /// Per-cell award values (cash symbols).
  std::vector<int32_t> award;
  /// The spin reply's win-symbol groups.
  std::vector<std::vector<int32_t>> aggregateFields;
  /// Logos set by the local builders.
  std::vector<int32_t> Logos;
  /// Copy of the message's other fields.
  std::vector<double> otherFields;
  /// Copy of the message's logos (double values).
  std::vector<double> agLogos;
  /// The message's extra symbol groups.
  std::vector<std::vector<int32_t>> ExtraFields;
  /// The spin reply's error code, kept for the log: the reply is played whatever its code.
  uint32_t errcode = 0;

  /// A fixture for trying the chain by hand: ProcessFlag 9, BetMoney 20, WinMoney 1000.
  static std::shared_ptr<BetResultData> CreateTestResult();
};
