#pragma once
// The Pirates theme's free game: the player picks a spin count (no request), the spins are drawn
// at random from the template's designer list, a retrigger adds 5, and after the last spin the
// pick opens again while rounds remain, else the feature ends.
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

/// The Pirates free game ("PiratesFreeGameProcessLayout" in templates).
class PiratesFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// Spins a retrigger adds.
  static constexpr int32_t kRetriggerSpins = 5;

  /// The layout's own animator: "Ready" shows the spins.
  engine::Handle<engine::Animator> animator;
  /// The layout starts and stops every spin by itself.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop, and (/ts) from a report to the next spin.
  float autoDelayTime = 1;
  /// Shows the spins left.
  engine::Handle<engine::ui::Text> FreeSpinCountText;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// The spin outcomes the free game draws from.
  std::vector<WhellsData> demowhells;
  /// The outcome in hand.
  WhellsData whellsData;
  /// Stake factor (1).
  engine::Decimal playerBet = engine::Decimal(1);
  /// The spin in hand's win and the feature's total.
  engine::Decimal WinNumber;
  engine::Decimal TotalWin;
  /// The spin count is fixed; further picks are ignored.
  bool IsClick = false;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// The pick of `i` spins (bound to the template's buttons).
  void OnClickFreeGame(int32_t i);
  /// Into the flow's free spins; with isAuto "FreeSpin" after 1 s.
  void StartFreeGame();
  /// "AutoFreeSpin": settle when no spin is left, else spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// One designer spin.
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: the win is reported 2 s /ts later.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// Logs the total; 5 s later the end or the next round's pick.
  void SettleMent();
  /// The end of the spins: the pick again while rounds remain, else the feature's end.
  void FreeGameEnd();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void ShowCount();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool spinning_ = false;
  bool settling_ = false;
};
