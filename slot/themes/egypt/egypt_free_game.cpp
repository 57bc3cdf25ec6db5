/*
 * Runs a series of free spins from the first grant to the settlement panel. Execute adds the grant
 * to a spin count shared through the theme helpers, and StartFreeGame shows the interface. From
 * then on an AutoFreeSpin event either requests a spin or settles; the reply sets the reels and
 * the count, and the reels' ShowResult event leads to the win report. Flags for a pending request,
 * turning reels and the ended feature keep these steps from overlapping. Destroy closes the
 * feature and lets the chain go on.
 */
#include "slot/themes/egypt/egypt_free_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void EgyptFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  // This field is the default grant. The running count is a different thing, reached through
  // themes::FreeGameCount().
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("textCount", textCount);
  fields.Read("buttonStart", buttonStart);
  fields.Read("freeSpinButton", freeSpinButton);
  fields.Read("freeGameUI", freeGameUI);
  fields.Read("settleMent", settleMent);
  fields.Read("textTotalWinNum", textTotalWinNum);
  fields.Read("reelControl", reelControl);
}

void EgyptFreeGameProcessLayout::Init() { themes::FeatureLog("FG Object Init"); }

void EgyptFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &EgyptFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &EgyptFreeGameProcessLayout::ShowResult);
}

// Clearing the list drops the connections made in Start, so later broadcasts no longer reach this
// layout.
void EgyptFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

// Starts the feature, or adds to one that is running. What decides is the shared count before the
// grant: 0 or less means a first call.
void EgyptFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  int32_t& count = themes::FreeGameCount();
  const bool first = count <= 0;
  // A first call with FGTimes 10 grants 10; with no result or FGTimes 0 it grants the field's
  // value, 8 by default. A running feature gets nothing from a result without a count.
  const int32_t granted = result && result->FGTimes > 0 ? result->FGTimes : (first ? FreeGameCount : 0);
  count += granted;
  ShowCount();
  // In a running feature the chain goes on at once, and the callback kept from the first call
  // stays in place for the end.
  if (!first) {
    if (onFinish) onFinish();
    return;
  }
  _onFinish = std::move(onFinish);
  // The current round is settled first, then the free game is opened. If the start control was
  // used during the five seconds, StartFreeGame returns without doing anything.
  themes::Later(*this, 5, [this] {
    themes::FlowTrigger("SettlementFinish");
    StartFreeGame();
  });
}

void EgyptFreeGameProcessLayout::StartFreeGame() {
  if (started_) return;  // the start control and the timer both lead here
  started_ = true;
  themes::SetSpinButtonShown(false);
  if (engine::GameObject* start = buttonStart.Get()) start->SetActive(false);
  if (engine::GameObject* front = freeSpinButton.Get()) front->SetActive(true);
  if (engine::GameObject* ui = freeGameUI.Get()) ui->SetActive(true);
  themes::FlowTrigger("StartFreeGame");
  // The two seconds separate the opening from the first spin. Without isAuto no "FreeSpin" trigger
  // is sent from here.
  if (isAuto) themes::Later(*this, 2, [] { themes::FlowTrigger("FreeSpin"); });
}

void EgyptFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

// Requests one spin and plays the reply. A call is ignored while a request is out, while the reels
// turn, or after the settlement has begun.
void EgyptFreeGameProcessLayout::FreeSpin() {
  if (ended_ || waiting_ || spinning_) return;
  waiting_ = true;
  // The reply can arrive after the layout is gone. The weak pointer shows that, and it has to be
  // tested before the callback touches a member.
  auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
  // The second argument is the count after this spin: with 8 left it is 7. The shared count itself
  // does not change until the reply arrives.
  themes::RequestFeatureStep({}, themes::FreeGameCount() - 1,
                             [this, alive](std::shared_ptr<const BetResultData> reply) {
                               if (alive.expired() || !reply) return;
                               waiting_ = false;
                               WinNumber = reply->WinMoney;
                               SlotReels& reels = themes::ReelsOf(reelControl.Get());
                               reels.Spin();
                               // The award icons are those of the panel the reels stop on.
                               whellsData = themes::PanelOf(*reply);
                               reels.SetWhellData(*reply);
                               // The reply's number replaces the count instead of lowering it by
                               // one, so spins won on the way are included.
                               themes::FreeGameCount() = reply->FGTimes;
                               ShowCount();
                               spinning_ = true;
                               if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
                             });
}

void EgyptFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void EgyptFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // The event comes over the shared trigger manager, so a result that does not belong to a spin of
  // this layout is dropped here.
  if (!spinning_) return;
  spinning_ = false;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  const float lineShow = reels.ShowLineEffect();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData));
  // A line show of 1.5 s and a gold collect of 0.5 s give 1.5 + 1 + 0.5 = 3 s; at time scale 2 the
  // report comes after 1.5 s.
  const float wait = lineShow + 1 + reels.ShowGoldCollect();
  themes::ReportFreeSpinWin(*this, wait / themes::TimeScale(),
                            TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, true, WinNumber, TotalWin,
                            isAuto, autoDelayTime);
}

void EgyptFreeGameProcessLayout::SettleMent() {
  // The flag keeps a repeated event from starting a second closing timer, and it also stops
  // FreeSpin.
  if (ended_) return;
  ended_ = true;
  if (engine::GameObject* panel = settleMent.Get()) panel->SetActive(true);
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  if (engine::ui::Text* text = textTotalWinNum.Get()) text->SetText(TotalWin.ToString());
  themes::Later(*this, 5, [this] { Destroy(); });
}

// Ends the feature in order: the finish broadcast, the flow trigger, the spin button that
// StartFreeGame hid, the stored callback, and last the object itself.
void EgyptFreeGameProcessLayout::Destroy() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  themes::FlowTrigger("FreeGameEnd");
  themes::SetSpinButtonShown(true);
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  // The engine:: prefix is required, because inside this class a bare Destroy means the method
  // itself.
  engine::Destroy(&gameObject());
}

void EgyptFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
