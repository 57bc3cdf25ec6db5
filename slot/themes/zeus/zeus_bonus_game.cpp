/*
 * Plays a run of re-spins whose outcomes come from designer wheels held in the template. Init and
 * Execute both lead to StartFreeGame, and from then on the flow animator and this layout drive
 * each other: a bonus-spin event reaches AutoSpin, FreeSpin rolls and later stops the reels,
 * ShowResult reports the win and fires the next "FreeSpin" trigger. The spins left live in the
 * session's counter, not in the layout, so a further Execute can extend a running bonus. When that
 * counter is at 0, AutoSpin goes to SettleMent, and Destroy hands the merged wheel on before the
 * process chain continues.
 */
#include "slot/themes/zeus/zeus_bonus_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void ZeusBonusGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("_config", _config);
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("demowhells", demowhells);
  fields.Read("freeGameUI", freeGameUI);
  fields.Read("SceneEffect", SceneEffect);
  fields.Read("reelControl", reelControl);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
}

// Returns a reference so callers can count up and down in place. Without a session, reads and
// writes go to one static counter shared by all layouts of this class, and it keeps its value
// between calls.
int32_t& ZeusBonusGameProcessLayout::BonusGameCount() {
  static int32_t none = 0;
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BonusGameCount : none;
}

// Only the icons are merged; Odd and the other fields stay those of the first wheel copied in.
// Example: merged {0, 5, 2} with data {3, 2, 0} gives {0, 2, 0}: 3 cannot displace the sticky 0, 2
// replaces the plain 5, and a sticky 0 replaces a sticky 2.
void ZeusBonusGameProcessLayout::MergeSticky(WhellsData& merged, const WhellsData& data) {
  if (merged.whell.empty()) {
    merged = data;
    return;
  }
  auto sticky = [](int32_t icon) { return icon == 0 || icon == 2; };
  if (merged.whell.size() < data.whell.size()) merged.whell.resize(data.whell.size());
  for (size_t i = 0; i < data.whell.size(); ++i)
    if (sticky(data.whell[i]) || !sticky(merged.whell[i])) merged.whell[i] = data.whell[i];
}

void ZeusBonusGameProcessLayout::Init() {
  themes::FeatureLog("BG Object Init");
  if (!_config.empty()) {
    if (std::shared_ptr<const SlotGameConfig> config = SlotGameConfig::Load(_config))
      SlotUtility::SetCurrentSlotConfig(std::move(config));
    else
      engine::log::Error("ZeusBonusGameProcessLayout: the configuration \"{}\" cannot be read; the current one stays",
                         _config);
  }
  playerBet = engine::Decimal(1);
  if (engine::Animator* flow = themes::SlotFlow()) flow->SetBool("BonusSpin", true);
  // Execute also schedules StartFreeGame, after 5 s, so it can run twice for one bonus. The state
  // test and started_ in StartFreeGame make the second call harmless to the flow.
  themes::Later(*this, 3, [this] { StartFreeGame(); });
}

void ZeusBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                         std::function<void()> onFinish) {
  themes::FeatureLog("BG Object Execute");
  if (BonusGameCount() <= 0) {
    // Kept until Destroy: the chain stands still for the whole bonus. A retrigger calls its own
    // onFinish at once instead, because the spins it adds belong to the bonus already running.
    _onFinish = std::move(onFinish);
    BonusGameCount() = FreeGameCount;
    themes::Later(*this, 5, [this] {
      themes::FlowTrigger("SettlementFinish");
      StartFreeGame();
    });
  } else {
    // A retrigger: more spins, and the chain goes on.
    BonusGameCount() += FreeGameCount;
    if (onFinish) onFinish();
  }
}

void ZeusBonusGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoBonusSpin,
                    &ZeusBonusGameProcessLayout::AutoSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::OnPinning,
                    &ZeusBonusGameProcessLayout::OnPinning);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &ZeusBonusGameProcessLayout::ShowResult);
  SlotGameManager* session = SlotGameManager::Instance();
  // The starting wheel is chosen elsewhere: the free game writes this session index when it draws
  // certain entries, and Destroy puts it back to 0.
  whellsIndex = session ? session->whellsIndex : 0;
  // The main game's last wheel stands on the reels, final and pinned, before the first re-spin.
  themes::Later(*this, 0.001f, [this] {
    // The session is fetched again because this runs after Start has returned, when the earlier
    // pointer may no longer hold.
    SlotGameManager* live = SlotGameManager::Instance();
    if (!live || live->demo.whellsData.whell.empty()) return;
    SlotReels& reels = themes::ReelsOf(reelControl.Get());
    reels.SetWhellData(live->demo.whellsData);
    // Pinning exists on SlotReelControl, not on the general reels interface, so other reels just
    // receive the wheel data. The data is set first because the two calls below work on it.
    if (auto* control = dynamic_cast<SlotReelControl*>(&reels)) {
      control->ResetWheelsToFinalWhell();
      control->PinningObjects();
    }
  });
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::ResetTotalWinForBG, TriggerType::Trigger);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
}

void ZeusBonusGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void ZeusBonusGameProcessLayout::StartFreeGame() {
  themes::SetSpinButtonShown(false);
  if (engine::GameObject* ui = freeGameUI.Get()) ui->SetActive(true);
  // The flow enters its bonus-spin state from the feature start.
  if (!themes::FlowInState("BonusSpin") && !themes::FlowInState("BonusResult") && !themes::FlowInState("FreeGameStart"))
    themes::FlowTrigger("StartFreeGame");
  if (isAuto && !started_) {
    started_ = true;
    themes::Later(*this, 2, [] { themes::FlowTrigger("FreeSpin"); });
  }
}

void ZeusBonusGameProcessLayout::AutoSpin(const std::string&, const engine::Boxed&) {
  if (BonusGameCount() <= 0) SettleMent();
  else FreeSpin();
}

// Example with 5 wheels: index 4 plays the last one and becomes 5; the next call finds 5 out of
// range, goes back to 0, plays the first wheel and leaves 1.
void ZeusBonusGameProcessLayout::GetWhellData() {
  if (demowhells.empty()) {
    whellsData = WhellsData{};
    WinNumber = engine::Decimal();
    return;
  }
  if (whellsIndex < 0 || static_cast<size_t>(whellsIndex) >= demowhells.size()) {
    engine::log::Warning("ZeusBonusGameProcessLayout: wheel {} past the {} designer wheels; back to the first",
                         whellsIndex, demowhells.size());
    whellsIndex = 0;
  }
  whellsData = demowhells[static_cast<size_t>(whellsIndex)];
  WinNumber = playerBet * engine::Decimal::FromDouble(whellsData.Odd);
  ++whellsIndex;
}

void ZeusBonusGameProcessLayout::FreeSpin() {
  // A second trigger during a roll would use up another wheel and another spin, so it is dropped
  // until ShowResult clears spinning_.
  if (spinning_ || settling_) return;
  if (demowhells.empty()) {
    engine::log::Warning("ZeusBonusGameProcessLayout: no designer wheels; the bonus ends");
    BonusGameCount() = 0;
    SettleMent();
    return;
  }
  spinning_ = true;
  if (engine::GameObject* effect = SceneEffect.Get()) effect->SetActive(true);
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  GetWhellData();
  // The merged wheel is built up on the side for the end of the bonus; the reels and the chain
  // receive this spin's own unmerged wheel.
  MergeSticky(whellsDataForPinning, whellsData);
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(whellsData);
  // Counted at the start of the spin, so ShowResult already sees 0 during the last one. With 5
  // spins granted, the fifth leaves 0.
  BonusGameCount() -= 1;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void ZeusBonusGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void ZeusBonusGameProcessLayout::OnPinning(const std::string&, const engine::Boxed&) {
  if (auto* control = dynamic_cast<SlotReelControl*>(&themes::ReelsOf(reelControl.Get()))) control->PinningObjects();
}

void ZeusBonusGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // The reels' result event is not addressed to one layout; spinning_ picks out the results of
  // spins started here.
  if (!spinning_) return;
  spinning_ = false;
  const float t = themes::ReelsOf(reelControl.Get()).ShowLineEffect();
  // Waits for the line display, shortened by the time scale: 3 s of lines at scale 2 gives 1.5 s.
  themes::Later(*this, t / themes::TimeScale(), [this] {
    TotalWin += WinNumber;
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                              WinNumber.ToString());
    if (BonusGameCount() <= 0)
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                TotalWin.ToString());
    WinNumber = engine::Decimal();
    themes::FlowTrigger("ShowResult");
    if (isAuto)
      themes::Later(*this, autoDelayTime / themes::TimeScale(), [this] {
        // Fires with 0 spins left too: the flow has to come round to AutoSpin once more, as that
        // is where the bonus is settled.
        if (BonusGameCount() >= 0) themes::FlowTrigger("FreeSpin");
      });
  });
}

void ZeusBonusGameProcessLayout::SettleMent() {
  if (settling_) return;
  settling_ = true;
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  themes::Later(*this, 5, [this] { Destroy(); });
}

void ZeusBonusGameProcessLayout::Destroy() {
  if (engine::Animator* flow = themes::SlotFlow()) flow->SetBool("BonusSpin", false);
  themes::FlowTrigger("BonusGameEnd");
  if (SlotGameManager* session = SlotGameManager::Instance()) session->whellsIndex = 0;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::SetSlotConfig, TriggerType::Trigger);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
  // The wheel is boxed as a copy, so the receiver's data does not depend on this layout, which is
  // destroyed below.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::SetFreeGameWheels, TriggerType::Trigger, "",
                            engine::Boxed(WhellsData(whellsDataForPinning)));
  if (themes::FreeGameCount() == 0) {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::SetMainGameWheels, TriggerType::Trigger, "",
                              engine::Boxed(WhellsData(whellsDataForPinning)));
    engine::log::Info(">>> SetMainGameWheels");
  }
  themes::SetSpinButtonShown(true);
  // Moved to a local and cleared first, so a callback that leads back here cannot run it twice.
  std::function<void()> finish = std::move(_onFinish);
  _onFinish = nullptr;
  if (finish) finish();
  engine::Destroy(&gameObject());
}
