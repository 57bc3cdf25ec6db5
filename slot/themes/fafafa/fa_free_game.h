#pragma once
// The Fafafa free game and high free game: server spins (offline: the template's demo outcome),
// each spin's win handed back to the result chain as a plain line win so the win displays show
// it, the next spin after the win counter's "FinalHighPayFinish", the total seeded from the
// result's PrepareFields. The high free game is created by the scatter choice with the choice's
// reply in hand (its first spin, played without a request).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/whells_data.h"

/// The Fafafa free-game layout ("FaFreeGameProcessLayout" in templates).
class FaFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The flow (found through "SlotScene" when the layout starts).
  engine::Handle<engine::Animator> animator;
  /// The layout drives its own spins.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop; (/ts) from the win display's end to the next spin.
  float autoDelayTime = 1;
  /// Stake factor (1).
  engine::Decimal playerBet = engine::Decimal(1);
  /// Remaining spins.
  engine::Handle<engine::ui::Text> textCount;
  /// Spin count used offline instead of the result's.
  int32_t FreeGameCount = 8;
  /// The feature's running total and the spin in hand's win.
  engine::Decimal totalWin;
  engine::Decimal curMoney;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// The outcome sent with "ShowAwardIcon".
  WhellsData whellsData;
  /// Offline outcomes; entry 4 is the one played.
  std::vector<WhellsData> demowhells;
  /// Handed to the offline replay.
  ResultProcessType resultProcessType = ResultProcessType::NormalWin;
  /// Where the machine's treasure object is shown during the feature (may be none).
  engine::Handle<engine::GameObject> TreasuretObj;
  /// The mode this template plays in: InFG (the chain's free game), InHG or None (high free game).
  CurrentSlotGameType mode = CurrentSlotGameType::InFG;
  /// The result in hand.
  std::shared_ptr<const BetResultData> curResult;
  /// Set when the layout ends; late "FinalHighPayFinish" reactions stop.
  bool isGameOver = false;
  /// Set by the scatter choice: the result in hand is the choice's reply and holds the first spin.
  bool isFirst = false;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// "AutoFreeSpin": the end when no spin is left, else a spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// One spin.
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: the award icons, then the win to the chain's win displays.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// "FinalHighPayFinish": the next spin after the win display.
  void FinalHighPayFinish(const std::string& s, const engine::Boxed& o);
  /// Ends the feature: "FreeGameFinish", the flow's "FreeGameEnd", the layout goes.
  void Destroy();

  /// The granted count for `result` in `mode` (8 for the choice's reply of a high free game).
  static int32_t GrantedCount(const BetResultData& result, CurrentSlotGameType mode, bool isFirst);
  /// The seed PrepareFields adds for machine `machine` (element 1 skipped when `skipSecond`).
  static engine::Decimal Seed(const std::vector<double>& prepareFields, int32_t machine, bool skipSecond);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  bool HighFreeGame() const { return mode == CurrentSlotGameType::InHG || mode == CurrentSlotGameType::None; }
  void Play(std::shared_ptr<const BetResultData> reply, bool fromServer);
  void ShowCount();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool waiting_ = false;
  bool spinning_ = false;
  bool finishing_ = false;
};
