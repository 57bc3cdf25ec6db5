#pragma once
// The any game: a hold-and-collect feature on its own small board of reels. Cash cells (gold
// ingots) that land stay pinned with a cash value; collector cells (green treasures) that land stay
// pinned and, at the end of the spin, collect the sum of every gold ingot on the board. Each spin
// uses one of a few spins; the server's answer says how many are left. When none is left every
// pinned value flies to the score and the total ends the feature as a free-game total
// ("FreeGameFinish").
//
// The panel's reels roll and land like the machine's own; each landing cell is written reel by reel
// before that reel lands. A pinned cell is copied above the reels with its treasure art, so it stays
// while the reels roll under it. The panel drives the scene's flow with "FreeSpin", "ShowResult" and
// "FreeGameEnd" (and holds "InAnyGame" while it lives, the flow's way from the main game into its
// free-spin states); the flow answers "AutoFreeSpin" when it is ready for the next spin. Values are
// exact decimals; a pin counts 1.5 s after it lands, so a collector that lands in the same spin as
// the first ingot is not pinned; a pinned cell whose entry is missing at the final collection is
// given one frame more, then skipped with an error.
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
#include "slot/reels/reel_data.h"

class SlotReel;

/// A pinned item ready to be collected.
struct IngotsWinData {
  /// Where its flight starts (the pinned copy; a collector's label).
  engine::Handle<engine::GameObject> Transform;
  /// The treasure's animation (none for collectors).
  engine::Handle<engine::Animator> Animator;
  /// The object copied for the flight (the value label).
  engine::Handle<engine::GameObject> FlyObj;
  /// The value cut to two decimals (as labelled).
  engine::Decimal Win;
  /// The exact value: what is paid.
  engine::Decimal trueWin;
};

/// A collector waiting to collect.
struct GreenTreasuresData {
  engine::Handle<engine::Animator> Animator;
  engine::Handle<engine::ui::Text> TextObj;
  int32_t Index = 0;
};

/// The any-game panel ("SlotAGGame", the root of its template).
class SlotAGGame : public engine::Component {
 public:
  /// The board's cell pictures and value labels, by cell (row-major, cell = reel + reels x row).
  /// (The reels' own cell record is ::ImageGroup.)
  struct ImageGroup {
    std::vector<engine::Handle<engine::ui::Image>> group;
    std::vector<engine::Handle<engine::ui::Text>> text;
    void ReadFields(engine::Fields& fields);
  };

  // ---- template data ----
  ImageGroup startImageGroup;
  /// The board's own reels, left to right.
  std::vector<engine::Handle<SlotReel>> reelList;
  /// Cell pictures ("atlas/sprite").
  std::string goldSprite, greenSprite;
  /// Parent of the pinned copies (above the reels) and of the flying objects.
  engine::Handle<engine::GameObject> pinningContent, flyObjContent;
  /// The pinned treasure art and the effect that flies from an ingot to a collector.
  engine::TemplateRef goldTreasure, greenTreasure, goldCollectEffect;
  /// Where the final values fly to.
  engine::Handle<engine::GameObject> scoreTrans;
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
  /// Ingots pinned in this spin (cells), for their win animation.
  std::vector<int32_t> goldTreasures;
  /// Collectors that still have to collect, in landing order.
  std::vector<GreenTreasuresData> greenTreasures;
  /// What the final collection paid so far.
  engine::Decimal totalWin;
  int32_t CollectTreasuresSoundIndex = 0;
  /// Test mode's cell counter (reel-major), 0 at each spin.
  int32_t reelIndex = 0;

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
  /// True while one of the board's reels moves.
  bool Rolling() const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void PrepareReels();
  void FreeSpin();
  void PlayResult(std::shared_ptr<const BetResultData> result);
  void LocalSpin();
  /// Test mode: the board is the local panel's awards, each one a gold ingot.
  void StartFromTestBoard(const WhellsData& board, std::vector<int32_t>& codes);
  /// Every reel rolls; one spin fewer, the count shown, and in auto play the stop after the delay.
  void RollAll();
  engine::Routine StopRoutine();
  engine::Routine WinRoutine();
  engine::Routine PinRoutine(int32_t cell, engine::Handle<engine::ui::Image> picture, bool collector,
                             engine::Decimal value, bool initial);
  engine::Routine CollectRoutine();
  engine::Routine FinalCollection();
  engine::Routine Fly(engine::GameObject* object, engine::Handle<engine::GameObject> target, float seconds);
  void FinalCells(int32_t reel, ::ImageGroup* landing);
  void CheckCollectors();
  void ShowSpinResult();
  void Finish();
  void Pin(int32_t cell, engine::ui::Image* picture, engine::ui::Text* label, bool collector,
           const engine::Decimal& value, bool initial);
  void ShowCell(engine::ui::Image* picture, engine::ui::Text* label, int32_t code, const engine::Decimal* value);
  void ShowCount();
  void Sound(int32_t& counter);
  bool Pinned(int32_t cell) const;
  engine::Animator* Flow() const;
  void FlowTrigger(const char* name);
  void FlowBool(const char* name, bool value);
  int32_t Cells() const { return static_cast<int32_t>(startImageGroup.group.size()); }
  int32_t Reels() const { return static_cast<int32_t>(reelList.size()); }
  int32_t Rows() const { return Reels() > 0 ? Cells() / Reels() : 0; }
  double Bet() const;
  bool Local() const;

  std::shared_ptr<const BetResultData> betResultData;
  std::vector<int32_t> panel_;  // the codes of the board now
  std::vector<double> awards_;  // this spin's awards per cell
  bool isFirst_ = false;
  bool finishing_ = false;
  bool reelsReady_ = false;
  std::vector<engine::ScopedConnection> bindings_;
};
