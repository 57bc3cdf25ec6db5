#pragma once
// The Sherlock theme's free game: spins drawn at random from the template's designer list, each
// win reported to the round total; a retrigger adds the template's count; at the end the feature's
// total goes to the session once (OnFreeGameFinish) and the chain continues.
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

/// The Sherlock free game ("SherlockFreeGameProcessLayout" in templates).
class SherlockFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The scene's flow (found through "SlotScene").
  engine::Handle<engine::Animator> mainAnimator;
  /// The layout starts and stops every spin by itself.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop, and (/ts) from a report to the next spin.
  float autoDelayTime = 1;
  /// Spins granted on entry and on each retrigger.
  int32_t FreeGameCount = 8;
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

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// Hides the back button; with isAuto "FreeSpin" after 1 s (for a template control).
  void StartFreeGame();
  /// "AutoFreeSpin": settle when no spin is left, else spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// One designer spin.
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: the win is reported 2 s /ts later.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// The end: the total to the session, the chain continues, the layout goes.
  void SettleMent();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void ShowCount();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool spinning_ = false;
  bool ended_ = false;
};
