#pragma once
// The any game: a hold-and-collect feature on its own small board. Cash cells (gold ingots) that
// land stay pinned with a cash value; collector cells (green treasures) that land stay pinned and,
// at the end of the spin, collect the sum of every gold ingot on the board. Each spin uses one of a
// few spins; the server's answer says how many are left. When none is left every pinned value is
// paid into the win figure and the total ends the feature as a free-game total ("FreeGameFinish").
//
// The panel drives the scene's flow with "FreeSpin", "ShowResult" and "FreeGameEnd" (and holds
// "InAnyGame" while it lives, the flow's way from the main game into its free-spin states); the
// flow answers "AutoFreeSpin" when it is ready for the next spin. Values are exact decimals; a
// collector that lands in the same spin as the first ingot is pinned; a pinned cell whose entry
// is missing at the final collection is given one frame more, then skipped with an error.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/whells_data.h"

/// A pinned item ready to be collected.
struct IngotsWinData {
  /// The value cut to two decimals (as labelled).
  engine::Decimal Win;
  /// The exact value: what is paid.
  engine::Decimal trueWin;
  /// True for a collector (its value is what it collected).
  bool collector = false;
};

/// The any-game panel ("SlotAGGame", the root of its template).
class SlotAGGame : public engine::Component {
 public:
  // ---- template data ----
  /// The board's cell pictures and value labels, by cell (row-major, cell = reel + reels x row).
  std::vector<engine::Handle<engine::ui::Image>> cells;
  std::vector<engine::Handle<engine::ui::Text>> labels;
  /// Reels of the board.
  int32_t reels = 5;
  /// The spins-left label.
  engine::Handle<engine::ui::Text> textCount;
  /// Starts and stops its spins by itself.
  bool isAuto = true;
  /// Seconds from a spin's roll to its stop.
  float autoDelayTime = 1;
  /// Spins a new pin grants in test mode.
  int32_t rewardCount = 3;

  // ---- state ----
  int32_t anyGameCount = 0;
  /// Pinned cells in pin order (sorted before the final collection).
  std::vector<int32_t> pinningList;
  /// Every pinned item by cell; gold ingots only in allGoldIngotsList.
  std::map<int32_t, IngotsWinData> wingoldIngotsList, allGoldIngotsList;
  /// Collectors that still have to collect, in landing order.
  std::vector<int32_t> greenTreasures;
  /// What the final collection paid so far.
  engine::Decimal totalWin;
  int32_t CollectTreasuresSoundIndex = 0;

  /// Instantiates the panel's template and starts it on `result` (isFirst: entering the game;
  /// else resuming one).
  static SlotAGGame* Create(const engine::TemplateRef& panel, std::shared_ptr<const BetResultData> result, bool isFirst,
                            engine::Transform* parent = nullptr);
  /// The starting board: values and codes of the entry (isFirst) or of the state to resume. A
  /// panel started without it takes the result chain's current result as its entry.
  void Init(std::shared_ptr<const BetResultData> result, bool isFirst);
  /// The flow is ready for a spin: one spin, or the final collection when none is left.
  void AutoFreeSpin();
  /// The cash value of an award at the bet: award x bet x 0.01163, exact.
  static engine::Decimal CellValue(double award, double bet);
  /// The event of the n-th treasure sound ("slot001_028" .. "slot001_039"); empty from n = 12 on.
  static std::string SlotTreasuresSound(int32_t n);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void FreeSpin();
  void PlayResult(std::shared_ptr<const BetResultData> result);
  void LocalSpin();
  /// Test mode: the board is the local panel's awards, each one a gold ingot.
  void StartFromTestBoard(const WhellsData& board);
  /// A spin of the board is under way: one spin fewer, the count shown, and in auto play the
  /// stop after the auto delay.
  void SpinStarted();
  engine::Routine StopRoutine();
  engine::Routine WinRoutine();
  engine::Routine CollectRoutine(int32_t collector);
  engine::Routine FinalCollection();
  void FinalCells(int32_t reel);
  void CheckCollectors();
  void ShowSpinResult();
  void Finish();
  void Pin(int32_t cell, bool collector, const engine::Decimal& value, bool initial);
  void ShowCell(int32_t cell, int32_t code, const engine::Decimal* value);
  void ShowCount();
  void Sound(int32_t& counter);
  engine::Animator* Flow() const;
  void FlowTrigger(const char* name);
  void FlowBool(const char* name, bool value);
  int32_t Cells() const { return static_cast<int32_t>(cells.size()); }
  double Bet() const;
  bool Local() const;

  std::shared_ptr<const BetResultData> betResultData_;
  std::vector<int32_t> panel_;   // the codes of the board now
  std::vector<double> awards_;   // this spin's awards per cell
  std::vector<int32_t> landed_;  // cells pinned in this spin (ingots first, then collectors)
  bool isFirst_ = false;
  bool finishing_ = false;
  std::vector<engine::ScopedConnection> bindings_;
};
