#pragma once
// The session controller of one slot machine scene: it takes the bet, gets the outcome (online a
// bet on the slot game connection, offline a local panel), drives the reels through their stop,
// and hands the result to the result chain, paced by the scene's flow state machine (its states
// broadcast "ClickSpin" and "StopSpin"; the controller sets "Stop" and "ShowResult"; the chain
// sets "SettlementFinish"). Around the cycle it keeps the round and feature totals, the balance
// as shown during play (the server's record after each spin) and the bet ladder, and it replays
// a feature's total when a free game or bonus game ends. The grand and major jackpot meters grow
// with every main-game stop ("UpdateJpScore").
//
// Every bet reply is played as it comes, one with a non-zero error code too. A bet or a feature
// step that gets no answer is waited for: nothing times out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/demo_play.h"
#include "slot/engine/slot_enums.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_reels.h"
#include "slot/engine/whells_data.h"

/// The four jackpot meters (the extra of "UpdateJpScore").
struct JPScore {
  engine::Decimal Minor;
  engine::Decimal Grand;
  engine::Decimal Major;
  engine::Decimal Mini;
};

/// The session controller of a slot machine scene ("SlotGameManager" in scene data).
class SlotGameManager : public engine::Component, public BetLevelServices {
 public:
  /// Called with the reply of a feature step.
  using FeatureReply = std::function<void(const std::shared_ptr<BetResultData>&)>;

  /// The live controller, or null.
  static SlotGameManager* Instance();
  /// A resumed round's bet becomes the chosen bet when none is chosen yet (a zero bet is skipped).
  void AdoptResumedBet(double bet);
  /// The sound event of a result's feature bits ("FreeGameWin", "BonusGameWin", "JacketPotWin",
  /// "ScatterWin", else "NormalGameWin").
  static std::string_view ResultSound(uint32_t flag);

  // ---- scene data ----
  /// The slot flow state machine.
  engine::Handle<engine::Animator> slotGameFlow;
  /// The machine of this scene: made current when another (or none) is current as the scene starts.
  int32_t SlotGameID = 0;
  /// Seconds from the start of the reels to their stop when nobody stops them (auto-spin, no reels).
  float autoSpinTime = 1;
  /// The object of the reel controller (a component implementing SlotReels); none: stand-in reels.
  engine::Handle<engine::GameObject> reelControl;
  /// The text a tester typed as the next demo panel's number ("SetDemoWhells" without parameter).
  std::string demoWhellsNumber;

  // ---- session state ----
  /// The player's balance as shown during play.
  engine::Decimal _balance;
  /// Free spins left; written and read by the feature layouts.
  int32_t FreeGameCount = 0;
  /// Round counters kept for the feature layouts.
  int32_t FreeGameRoundCount = 0;
  int32_t BonusGameCount = 0;
  /// Divisor of the settlement replay and factor of the jackpot growth.
  engine::Decimal PlayerBet = engine::Decimal(1);
  /// Sum of "UpdateTotalWin" since the last spin.
  engine::Decimal TotalWin;
  /// The win of the current spin.
  engine::Decimal winMoney;
  /// Running totals of the current free game and bonus game.
  engine::Decimal TotalWinForFG;
  engine::Decimal TotalWinForBG;
  /// The jackpot meters a feature last reported (the meters shown follow the bet: "UpdaetJpInfo").
  JPScore jPScore;
  /// The grand and major meters this controller grows by every main-game stop.
  engine::Decimal jpGrandNum = engine::Decimal(50000);
  engine::Decimal jpMajorNum = engine::Decimal(10000);
  /// True from the spin request until the result is handed to the chain.
  bool isSpining = false;
  /// Debug switch: spins take the local path (cleared when the controller is created).
  bool isTest = false;
  /// Passed to the settlement replay; back to NormalWin after each spin.
  ResultProcessType resultProcessType = ResultProcessType::NormalWin;
  /// The last result received from the server.
  std::shared_ptr<const BetResultData> result;
  /// The local panels and the debug choices (demofreegame, whellsData).
  DemoSpinSource demo;
  /// A demo-panel index a theme keeps here (the Zeus free game's draw for the bonus).
  int32_t whellsIndex = 0;

  // ---- operations ----
  /// Ends a free game: adds a positive total, sets "FreeGameEnd", broadcasts "FreeGameFinish".
  void OnFreeGameFinish(const engine::Decimal& totalWinInFG);
  /// Ends a bonus game: adds a positive total, sets "BonusGameEnd", broadcasts "BonusGameFinish".
  void OnBonusGameFinish(const engine::Decimal& totalWinInBG);
  /// Adds to the free-game / bonus-game total.
  void UpdateTotalWinForFG(const engine::Decimal& win) { TotalWinForFG += win; }
  void UpdateTotalWinForBG(const engine::Decimal& win) { TotalWinForBG += win; }
  /// Broadcasts "UpdateTopUI" with the amount; the live controller then shows and stores it.
  static void UpdateTopUI(const engine::Decimal& blance);
  /// Sets the shown balance.
  void UpdateBalance(const engine::Decimal& balance) { _balance = balance; }
  /// Returns 0.
  int32_t GetOverTimer() const { return 0; }
  /// Back to the lobby: the auto-spin run ends, this machine's scene is unloaded and the game
  /// connection closes (the flow returns to the lobby).
  void LeaveGame();

  /// The bet ladder (null before the controller starts).
  BetLadder* Ladder() { return ladder_.get(); }
  /// The amount every spin sends.
  double BetMoneyNow() const { return ladder_ ? ladder_->betMoney : 0; }
  /// One bet step up / down (a level change asks the server and waits for its answer).
  void AddBetMoneyIndex();
  void MinusBetMoneyIndex();

  /// Sends a feature step (a bet of 0 with `conditions`) and hands its reply to `onReply`; it
  /// waits for the reply with no time-out. Offline nothing is sent and `onNotSent` runs at once.
  void SendFeatureStep(std::vector<int32_t> conditions, FeatureReply onReply, std::function<void()> onNotSent = {});

  /// The reels in use: the scene's reel controller, else the stand-in.
  SlotReels& Reels();
  /// True from a feature's end until its total's replay has started.
  bool SettlementPending() const { return settlementPending_; }
  /// True when a spin press would start a round now: the main game, no spin, round, feature
  /// replay or leave under way, and the interface allowing it.
  bool TakesSpin() const;
  /// True while spins are played against the slot game server.
  bool Online() const;

  // ---- bus handlers ----
  void ClickSpin(const std::string& s, const engine::Boxed& o);
  void StopSpin(const std::string& s, const engine::Boxed& o);

  // ---- BetLevelServices ----
  void SelectGameLevel(int32_t serverLevel, std::function<void()> onReply) override;
  void OpenMask() override;
  void CloseMask() override;
  /// Redraws the scene's reels with the new level's pictures.
  void UpdateGroupToDefault() override;
  /// Refreshes the interface's bet text (and the meters that follow the bet).
  void UpdateBetButtons() override;
  void UpdateItemIcon(int32_t level) override;
  void UpdateJpInfo(double betMoney) override;
  void After(float seconds, std::function<void()> fn);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindEvents();
  void OnBetResult(uint64_t bet, const std::shared_ptr<BetResultData>& reply);
  using ReplyHandler = std::function<void(const std::shared_ptr<BetResultData>&)>;
  /// Sends a bet request (a spin or a feature step) whose reply goes to `onReply`.
  void SendBetRequest(double bet, const std::vector<int32_t>& conditions, ReplyHandler onReply);
  void ShowServerBalance(double balance);
  void GiveUpSpin();
  void CancelSpinState();
  void LocalSpin();
  void StartReels();
  void Reset();
  void ShowResult(const std::string& s, const engine::Boxed& o);
  void OnTopUI(const std::string& s, const engine::Boxed& o);
  void StartSettlement(engine::Decimal win);
  void HandOver();
  engine::Routine Present(float reelTime);
  float PresentationDelay();
  engine::Routine Settle(engine::Decimal total);
  void ReplayTotal(const engine::Decimal& total);
  void SetFlowTrigger(const char* name);
  bool FlowFlag(const char* name);

  std::unique_ptr<BetLadder> ladder_;
  std::shared_ptr<const SlotGameConfig> config_;
  std::shared_ptr<const BetResultData> spinResult_;  // this spin's server result (none for a local spin)
  std::vector<engine::ScopedConnection> bindings_;
  uint64_t betNumber_ = 0;    // bets sent in this session
  uint64_t answeredBet_ = 0;  // the last bet whose reply was handled
  bool isInstance_ = false;
  bool settlementPending_ = false;  // a feature's total is still to be replayed
  bool stopPending_ = false;        // stop was pressed before the bet's answer started the reels
  bool leaving_ = false;            // LeaveGame ran: the scene is on its way out
};
