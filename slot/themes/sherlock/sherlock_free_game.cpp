/*
 * Plays a round of free spins whose outcomes come from a designer list, with the spins left held
 * in a counter shared through themes::FreeGameCount. Execute or Start fills the counter, and the
 * flow then drives the loop through events. AutoFreeSpin either starts a spin or settles; FreeSpin
 * draws the outcome, and ShowResult reports the win when the reels stop. The flags spinning_ and
 * ended_ keep a spin from overlapping another and the settlement from running twice.
 */
#include "slot/themes/sherlock/sherlock_free_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/slot_events.h"
#include "slot/themes/common/designer_spins.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void SherlockFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("FreeSpinCountText", FreeSpinCountText);
  fields.Read("reelControl", reelControl);
  fields.Read("demowhells", demowhells);
}

// A stake factor of 1 means DesignerWin computes each win for a single unit of bet.
void SherlockFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  playerBet = engine::Decimal(1);
  mainAnimator.Reset(themes::SlotFlow());
}

void SherlockFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                            std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  // A reference to the shared counter, so each change below is at once visible to other users of
  // it.
  int32_t& count = themes::FreeGameCount();
  if (count > 0) {
    // A retrigger: the template's count, the chain goes on, and the template's count again.
    count += FreeGameCount;
    // The callback is called now, not stored, and already sees the first addition. With 3 spins
    // left and a FreeGameCount of 8 it sees 11, and the text then shows 19 if the callback leaves
    // the counter alone.
    if (onFinish) onFinish();
    count += FreeGameCount;
    ShowCount();
    return;
  }
  // The callback and the counter are in place before the flow moves on, because AutoFreeSpin
  // settles as soon as it finds the counter at zero.
  _onFinish = std::move(onFinish);
  count += FreeGameCount;
  ShowCount();
  // Into the flow's free-game states.
  themes::FlowTrigger("SettlementFinish");
  themes::FlowTrigger("StartFreeGame");
}

void SherlockFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &SherlockFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &SherlockFreeGameProcessLayout::ShowResult);
  // Grants spins only when none are left, so those already granted by Execute are not added again.
  if (themes::FreeGameCount() <= 0) themes::FreeGameCount() += FreeGameCount;
  ShowCount();
  if (isAuto)
    themes::Later(*this, 2, [] {
      if (themes::FlowInState("ResetUI")) themes::FlowTrigger("SettlementFinish");
      themes::FlowTrigger("FreeSpin");
    });
}

// Dropping the connections stops AutoFreeSpin and ShowResult from being called on a layout that is
// going away.
void SherlockFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void SherlockFreeGameProcessLayout::StartFreeGame() {
  themes::SetSpinButtonShown(false);
  if (isAuto) themes::Later(*this, 1, [] { themes::FlowTrigger("FreeSpin"); });
}

void SherlockFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) {
    engine::log::Info(">>>>>Settlement");
    SettleMent();
  } else {
    engine::log::Info(">>>>>FreeSpin");
    FreeSpin();
  }
}

// Ignored while a spin is running or after settlement, so a repeated event cannot use up a second
// spin.
void SherlockFreeGameProcessLayout::FreeSpin() {
  if (ended_ || spinning_) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  whellsData = themes::RandomEntry(demowhells, "SherlockFreeGameProcessLayout");
  WinNumber = themes::DesignerWin(playerBet, whellsData);
  // The chain and the reels get the same outcome that WinNumber was computed from, so symbols and
  // win agree.
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(whellsData);
  int32_t& count = themes::FreeGameCount();
  // An outcome that adds a spin cancels its own cost: 8 stays 8, while any other outcome leaves 7.
  count -= 1;
  if (themes::AddsSpin(whellsData)) count += 1;
  ShowCount();
  spinning_ = true;
  // Without isAuto no stop is scheduled here.
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void SherlockFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void SherlockFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  if (!spinning_) return;  // the reels stopped for someone else
  // Cleared before the broadcasts and the report, because FreeSpin refuses to start while it is
  // set. The delay below shrinks with the time scale: at a scale of 2 the report comes after 1 s.
  spinning_ = false;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::StopSpin, TriggerType::Trigger);
  themes::ReelsOf(reelControl.Get()).ShowAwardEffect();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData));
  // The spin's win reaches the round total only; the feature's total goes to the session once,
  // at the end.
  themes::ReportFreeSpinWin(*this, 2 / themes::TimeScale(), TriggerIDCollection::SlotGameManager::UpdateTotalWin, false,
                            WinNumber, TotalWin, isAuto, autoDelayTime);
}

// The flag is set first, so a repeated event can neither pay the total again nor start another
// spin. Without a session the end is broadcast instead, which carries no total.
void SherlockFreeGameProcessLayout::SettleMent() {
  if (ended_) return;
  ended_ = true;
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  if (SlotGameManager* session = SlotGameManager::Instance()) session->OnFreeGameFinish(TotalWin);
  else TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  themes::SetSpinButtonShown(true);
  // Moved to a local so that the member no longer holds it while it runs. Destruction comes last,
  // after the chain has been told to continue.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

void SherlockFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = FreeSpinCountText.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
