#pragma once
// The Zeus theme's free game: it plays under its own machine configuration (the machine's comes
// back when it goes), with the triggering panel shown again under it; the template's count of
// spins drawn at random from its designer list; a retrigger adds the count again; each spin's win goes to the free-game
// total; 5 s after the last spin the feature ends with "FreeGameFinish" and "slot005_001".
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
#include "slot/engine/slot_game_config.h"
#include "slot/engine/whells_data.h"

/// The Zeus free game ("ZeusFreeGameProcessLayout" in templates).
class ZeusFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The layout starts and stops every spin by itself.
  bool isAuto = true;
  /// Seconds from a spin's start to its stop, and (/ts) from a report to the next spin.
  float autoDelayTime = 1;
  /// Spins granted on entry and on each retrigger.
  int32_t FreeGameCount = 10;
  /// Shows the spins left.
  engine::Handle<engine::ui::Text> textCount;
  /// The start control (hidden when the spins start) and the free game's interface.
  engine::Handle<engine::GameObject> buttonStart;
  engine::Handle<engine::GameObject> freeGameUI;
  /// The free game's own machine configuration (resource path; empty: the machine's stays).
  std::string _config;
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
  /// Hides the start control, shows the interface; with isAuto "FreeSpin" after 2 s.
  void StartFreeGame();
  /// "AutoFreeSpin": settle when no spin is left, else spin.
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// "SetFreeGameWheels": the reels stop on the wheel handed over by the Zeus bonus.
  void SetFreeGameWheels(const std::string& s, const engine::Boxed& o);
  /// "ReCallFreeSpin": a closed win display hands the spins back.
  void ReStartFreeGame(const std::string& s, const engine::Boxed& o);
  /// One designer spin.
  void FreeSpin();
  /// Stops the reels.
  void StopFreeSpin();
  /// "ShowResult" of the reels: the win is reported after the presentations.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// Logs the total; the end follows 5 s later.
  void SettleMent();
  /// The end broadcasts, the chain goes on, the layout goes.
  void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void ShowCount();
  /// Makes `_config` current, keeping the configuration it replaces.
  void SwitchConfig();
  /// The configuration that was current before the free game's own; made current again when the
  /// layout goes, so the main game never plays on the free game's tables.
  std::shared_ptr<const SlotGameConfig> machineConfig_;
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool spinning_ = false;
  bool ended_ = false;
};
