#pragma once
// The Dragon theme: its free game (server spins; the spin count known at once or picked by the
// player, one request per pick; rounds won during the spins bring the pick back; a wild
// multiplier shown before the report), the pick panel that opens the free-spins panel, and the
// multi-wild announcement of a result.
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
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"

/// The Dragon free game ("DragonFreeGameProcessLayout" in templates).
class DragonFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The layout's own animator: "Ready" shows the spins, "Restart" returns to the pick.
  engine::Handle<engine::Animator> animator;
  /// The layout starts and stops every spin by itself.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop, and (/ts) from a shown result to the next spin.
  float autoDelayTime = 1;
  /// Remaining spins, the round counter and remaining rounds, the multiplier.
  engine::Handle<engine::ui::Text> FreeSpinCountText;
  engine::Handle<engine::GameObject> FreeGameRoundCountObj;
  engine::Handle<engine::ui::Text> FreeGameRoundCountText;
  engine::Handle<engine::ui::Text> MultiWildText;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// The spin-count pick buttons.
  engine::Handle<engine::ui::Button> spins_5, spins_8, spins_10, spins_15, spins_20;

  /// The current spin's win and the free game's total.
  engine::Decimal WinNumber;
  engine::Decimal TotalWin;
  /// The multiplier of the spin in hand and its extra show time.
  engine::Decimal MultiWild;
  float MultiWildEffectTime = 0;
  bool IsMultiWildWin = false;
  /// The spin count is fixed (pick made or not needed).
  bool IsClick = false;
  /// The spin in hand changed the round count.
  bool IsFreeGameWin = false;
  /// The pick's reply is the first spin's result and has not been played yet.
  bool isFirst = false;
  /// The result in hand.
  std::shared_ptr<const BetResultData> betResult;
  /// The template's outcome handed to the chain as the local result on each spin.
  WhellsData whellsData;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// The pick of `i` spins (5, 8, 10, 15 or 20).
  void OnClickFreeGame(int32_t i);
  /// Reads the result in hand: its win, its multiplier, a round won.
  void GetWhellData();
  /// Into the free spins; with isAuto "FreeSpin" after 1 s.
  void StartFreeGame();
  /// "AutoFreeSpin": settle when no spin is left, else spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// One spin (the pick's reply first, then requests).
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: rounds, multiplier, then the report.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// "ShowMultiWild": shows "x" + the multiplier (a decimal text) 2.9 s of real time later.
  void ShowMultiWild(const std::string& s, const engine::Boxed& o);
  /// Logs the total; 5 s later GameFinish (once per round).
  void SettleMent();
  /// The end, or the next round's pick.
  void GameFinish();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void CallBetResult();
  void ShowCount();
  void ShowRounds();
  void SetPickOpen(bool open);
  int32_t& Rounds();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool waiting_ = false;
  bool spinning_ = false;
  bool settling_ = false;
};

/// The Dragon pick panel ("DragonFreeGameSelectProcessLayout"): the first press opens the
/// free-spins panel and the pick panel goes 2 s later.
class DragonFreeGameSelectProcessLayout : public ProcessLayoutComponent {
 public:
  engine::Handle<engine::ui::Button> spins_5, spins_8, spins_10, spins_15, spins_20;
  /// The free-spins panel's template.
  std::string panelFreeSpinsGame;
  /// A button was pressed.
  bool IsClick = false;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// Any of the five buttons.
  void OnClickFreeGame();
  /// Destroys the panel.
  void DestroySelf();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  std::function<void()> _onFinish;
};

/// The multi-wild announcement ("DragonMultiWildProcesLayout").
class DragonMultiWildProcesLayout : public ProcessLayoutComponent {
 public:
  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
};
