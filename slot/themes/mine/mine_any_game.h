#pragma once
// The hold-and-spin "any game": every re-spin is a feature step asked of the slot game server;
// the reply's cells are redrawn as prize or blank icons, prize cells are pinned where they land,
// and when no spins remain the pinned cells are collected one by one into the win. Machines 113
// and 114 have their own rules for the opening total and the first spin.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/themes/mine/feature_steps.h"

class SlotReelControl;

/// The any game ("MineAnyGameProcessLayout" in templates).
class MineAnyGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The any-game frame, the transition panel (trigger "Fast") and the remaining spins.
  engine::Handle<engine::GameObject> freegameObj;
  engine::Handle<engine::Animator> animatorPanel;
  engine::Handle<engine::ui::Text> textCount;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// The layer the reels copy pinned cells into while the feature runs (lent to the reels when
  /// they have none of their own).
  engine::Handle<engine::GameObject> pinnedLayer;
  /// The glow put on each pinned cell while it is collected.
  engine::TemplateRef getLightObj;
  bool isAuto = true;
  float autoDelayTime = 1;
  /// Icon numbers of the blank and the prize cell; how many cell indexes the collection scans.
  int32_t darkSpriteIndex = 15;
  int32_t shineSpriteIndex = 16;
  int32_t maxReelIndex = 15;
  /// The mode the feature plays in (InAG: pinned cells).
  CurrentSlotGameType _gameType = CurrentSlotGameType::InAG;
  /// The steps played offline, in order.
  std::vector<mine::OfflineStep> offlineSteps;
  /// Spins of a feature started offline by a result that carries no count.
  int32_t offlineAGTimes = 3;

  /// The result in hand; the feature's total; the result in hand is the first spin's.
  std::shared_ptr<const BetResultData> betResult;
  engine::Decimal WinNumber;
  bool isFirst_ = false;
  /// The reels' pinned cells, taken over at the end.
  std::map<int32_t, engine::Handle<engine::GameObject>> pinningObjDic;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// Shows the frame; in auto play "FreeSpin" 2.5 s later.
  void StartFreeGame();
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// Plays the result in hand (first spin) or asks for the next step.
  void FreeSpin();
  /// Spins the reels onto `result` (redrawn) and counts the spin.
  void CallbetResult(std::shared_ptr<const BetResultData> result);
  /// Redraws `result`'s cells as prize or blank icons; on the last spin adds the cell values.
  BetResultData& GetBetResult(BetResultData& result);
  void StopFreeSpin();
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// The end: the pinned cells are collected.
  void ShowCollectEffect();
  void GameFinish();
  void Destroy();
  void ShwoChangeScenePanel();
  /// Pins the newly landed prize cells (the Jack variant, on every reel group's "OnPinning").
  void OnPinning(const std::string& s, const engine::Boxed& o);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  /// The Jack scatter variant (its own count, total, pinning event and end).
  bool jackVariant_ = false;
  /// The Jack variant's feature effect (trigger "Win").
  engine::Handle<engine::Animator> agEffect;

 private:
  /// The server's count of spins left in `result`.
  int32_t ServerCount(const BetResultData& result) const;
  void JackExecute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish);
  void JackStart();
  engine::Routine ShowResultAfter(float delay);
  SlotReelControl* Control();
  static bool Offline();
  void ShowCount();
  void Request(std::function<void(std::shared_ptr<const BetResultData>)> onReply);
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  size_t offlineNext_ = 0;
  bool pending_ = false;
  bool collecting_ = false;
  bool lentLayer_ = false;
  bool ownMode_ = false;
};
