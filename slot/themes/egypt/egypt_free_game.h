#pragma once
// The Egypt theme's free game: spins asked of the slot game server (offline: the machine's demo
// panels), the count following each reply's FGTimes; each spin's award icons are the reply's own
// panel; the wins go to the free-game total; a settlement panel closes the feature after 5 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/whells_data.h"

/// The Egypt free game ("EgyptFreeGameProcessLayout" in templates).
class EgyptFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The layout starts and stops every spin by itself.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop, and (/ts) from a report to the next spin.
  float autoDelayTime = 1;
  /// Spins granted when the triggering result carries no count (a local result).
  int32_t FreeGameCount = 8;
  /// Shows the spins left.
  engine::Handle<engine::ui::Text> textCount;
  /// The start control, the free-spin front objects, the free game's interface.
  engine::Handle<engine::GameObject> buttonStart;
  engine::Handle<engine::GameObject> freeSpinButton;
  engine::Handle<engine::GameObject> freeGameUI;
  /// The settlement panel and its total.
  engine::Handle<engine::GameObject> settleMent;
  engine::Handle<engine::ui::Text> textTotalWinNum;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// The award icons of the spin in hand (the reply's panel).
  WhellsData whellsData;
  /// The spin in hand's win and the feature's total.
  engine::Decimal WinNumber;
  engine::Decimal TotalWin;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// Shows the free game; with isAuto "FreeSpin" after 2 s (also the start control's).
  void StartFreeGame();
  /// "AutoFreeSpin": settle when no spin is left, else spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// One spin asked of the server.
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: award icons, then the report.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// Shows the settlement panel; 5 s later the end.
  void SettleMent();
  /// The end broadcasts, the chain goes on, the layout goes.
  void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void ShowCount();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool started_ = false;
  bool waiting_ = false;
  bool spinning_ = false;
  bool ended_ = false;
};
