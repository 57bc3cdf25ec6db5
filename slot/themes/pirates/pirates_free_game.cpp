/*
 * Runs a free game from the pick of a spin count to the return to the main flow. Execute stores
 * the continuation, OnClickFreeGame adds the picked spins to the shared FreeGameCount, and each
 * AutoFreeSpin event then either spins or settles. FreeSpin draws an outcome and sets spinning_,
 * ShowResult clears it and reports the win, and FreeGameEnd reopens the pick or runs the
 * continuation and destroys the object. The spinning_ and settling_ flags keep repeated events
 * from starting overlapping steps.
 */
#include "slot/themes/pirates/pirates_free_game.h"
#include "slot/themes/pirates/pirates_gold_reels.h"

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

void PiratesFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("FreeSpinCountText", FreeSpinCountText);
  fields.Read("reelControl", reelControl);
  fields.Read("demowhells", demowhells);
}

void PiratesFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  playerBet = engine::Decimal(1);
}

// The connections are held in bindings_, so clearing that vector in OnProcessDestroy ends both
// subscriptions.
void PiratesFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &PiratesFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &PiratesFreeGameProcessLayout::ShowResult);
}

void PiratesFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void PiratesFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                           std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  themes::FlowTrigger("SettlementFinish");
  // A reference to the count shared through themes, so changes here are seen by the other users of
  // it. A value above zero on entry is what marks a retrigger: 3 spins left become 8, and this
  // call's onFinish runs at once.
  int32_t& count = themes::FreeGameCount();
  if (count > 0) {
    // A retrigger: 5 more spins whatever the template says; the first entry's continuation is kept
    // for the feature's end.
    count += kRetriggerSpins;
    ShowCount();
    if (onFinish) onFinish();
    return;
  }
  // Held until FreeGameEnd, so the caller's chain does not go on while the picks and spins last.
  _onFinish = std::move(onFinish);
  ShowCount();
}

void PiratesFreeGameProcessLayout::OnClickFreeGame(int32_t i) {
  // The flag is set at the first pick, so a second press during the 2 second delay cannot add
  // spins twice.
  if (IsClick) return;
  // The gold and power presentation of the main game sits out the free game.
  if (SlotPiratesCollectController* gold = SlotPiratesCollectController::instance) gold->UnBindEvent();
  IsClick = true;
  if (engine::Animator* own = animator.Get()) own->SetTrigger("Ready");
  // Sent after the gold controller has dropped its bindings, so this level change does not reach
  // its frames.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::SetGameLevel, TriggerType::Trigger, "",
                            engine::Boxed(BetLadder::LevelID()));
  TriggerManager::Broadcast(slot_events::kSlot008_002, TriggerType::Trigger);
  TriggerManager::Broadcast(slot_events::kSlot008_009, TriggerType::Trigger);
  themes::FreeGameCount() += i;
  ShowCount();
  themes::Later(*this, 2, [this] {
    themes::FlowTrigger("SettlementFinish");
    themes::FlowTrigger("ShowResult");
    StartFreeGame();
  });
}

void PiratesFreeGameProcessLayout::StartFreeGame() {
  themes::SetSpinButtonShown(false);
  themes::FlowTrigger("StartFreeGame");
  // Without isAuto no "FreeSpin" trigger is sent from here.
  if (isAuto) themes::Later(*this, 1, [] { themes::FlowTrigger("FreeSpin"); });
}

void PiratesFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  // The count already excludes the spin just played, so the event following the last spin finds
  // zero and settles.
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

void PiratesFreeGameProcessLayout::FreeSpin() {
  // Ignores the request while a spin is running or the 5 second settlement delay is pending.
  if (spinning_ || settling_) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  // The outcome is drawn with the reels already turning, and must be handed to them before
  // StopFreeSpin lets them land.
  whellsData = themes::RandomEntry(demowhells, "PiratesFreeGameProcessLayout");
  WinNumber = themes::DesignerWin(playerBet, whellsData);
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(whellsData);
  int32_t& count = themes::FreeGameCount();
  // The spin is paid for at its start. From 5 the count goes to 4, or stays at 5 when the outcome
  // itself adds a spin.
  count -= 1;
  if (themes::AddsSpin(whellsData)) count += 1;
  ShowCount();
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

// Only asks the reels to stop; spinning_ stays set until their ShowResult event arrives.
void PiratesFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void PiratesFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // Drops results that do not belong to a spin started by FreeSpin. The flag is cleared before the
  // win is reported, so the next AutoFreeSpin is not refused.
  if (!spinning_) return;
  spinning_ = false;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::StopSpin, TriggerType::Trigger);
  themes::ReelsOf(reelControl.Get()).ShowAwardEffect();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData));
  // The delay shrinks with the time scale: 2 seconds at scale 1, 1 second at scale 2.
  themes::ReportFreeSpinWin(*this, 2 / themes::TimeScale(), TriggerIDCollection::SlotGameManager::UpdateTotalWin, true,
                            WinNumber, TotalWin, isAuto, autoDelayTime);
}

// The flag blocks a second settlement, and through FreeSpin any new spin, until FreeGameEnd clears
// it.
void PiratesFreeGameProcessLayout::SettleMent() {
  if (settling_) return;
  settling_ = true;
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  themes::Later(*this, 5, [this] { FreeGameEnd(); });
}

void PiratesFreeGameProcessLayout::FreeGameEnd() {
  settling_ = false;
  SlotGameManager* session = SlotGameManager::Instance();
  // With 2 rounds remaining the pick opens twice more before the feature ends. TotalWin and
  // _onFinish are left alone here, so they carry over from round to round.
  if (session && session->FreeGameRoundCount > 0) {
    // Another round: back to the pick.
    session->FreeGameRoundCount -= 1;
    IsClick = false;
    return;
  }
  themes::FlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(slot_events::kSlot008_001, TriggerType::Trigger);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  themes::SetSpinButtonShown(true);
  // Rebinds after the end broadcasts above, so the gold presentation takes part again from this
  // point on.
  if (SlotPiratesCollectController* gold = SlotPiratesCollectController::instance) gold->BindEvent();
  // The continuation runs before the object is destroyed, from a local that no longer depends on
  // the member.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

void PiratesFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = FreeSpinCountText.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
