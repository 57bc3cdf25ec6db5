#pragma once
// The Zeus theme's pinning re-spin bonus: re-spins whose outcomes are the template's designer
// wheels in order (not asked of the server). Icons 0 and 2 stick: one merged wheel keeps, for
// each cell, the last sticky icon it showed; the reels pin the landed cells; at the end the merged
// wheel goes to the free game that follows or, when none runs, to the main game. When the bonus
// plays more spins than it has wheels, the wheels wrap round to the first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/whells_data.h"

/// The Zeus bonus ("ZeusBonusGameProcessLayout" in templates).
class ZeusBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The configuration the bonus plays on (a resource path; empty: the current one stays).
  std::string _config;
  /// Spins granted by each Execute.
  int32_t FreeGameCount = 5;
  /// The wheels played, in order.
  std::vector<WhellsData> demowhells;
  /// The bonus frame and the spin effect.
  engine::Handle<engine::GameObject> freeGameUI;
  engine::Handle<engine::GameObject> SceneEffect;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  bool isAuto = true;
  float autoDelayTime = 1;

  engine::Decimal playerBet = engine::Decimal(1);
  /// The next wheel, the wheel being played and the merged wheel.
  int32_t whellsIndex = 0;
  WhellsData whellsData;
  WhellsData whellsDataForPinning;
  /// This spin's win and the bonus total.
  engine::Decimal WinNumber;
  engine::Decimal TotalWin;

  /// Merges `data` into `merged`: a cell takes the new icon unless it holds a sticky icon (0 or 2)
  /// and the new one is not sticky; an empty merged wheel becomes a copy of `data`.
  static void MergeSticky(WhellsData& merged, const WhellsData& data);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// Shows the frame; in auto play "FreeSpin" 2 s later.
  void StartFreeGame();
  void AutoSpin(const std::string& s, const engine::Boxed& o);
  /// One re-spin on the next wheel.
  void FreeSpin();
  /// The next wheel (wrapping round).
  void GetWhellData();
  void StopFreeSpin();
  void OnPinning(const std::string& s, const engine::Boxed& o);
  void ShowResult(const std::string& s, const engine::Boxed& o);
  void SettleMent();
  void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  int32_t& BonusGameCount();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool spinning_ = false;
  bool settling_ = false;
  bool started_ = false;
};
