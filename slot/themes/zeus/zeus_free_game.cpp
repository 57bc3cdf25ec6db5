/*
 * Plays free spins drawn at random from the template's outcome list, under a machine configuration
 * of its own. Init swaps the configuration and shows the triggering panel again, Execute grants
 * the spins, and the flow animator's events then alternate with FreeSpin, StopFreeSpin and
 * ShowResult until the shared free-spin counter is used up. SettleMent closes the feature to
 * further spins and Destroy lets the process chain go on. The session is also written to here: a
 * draw can set the wheel at which a following Zeus bonus starts and the panel that bonus shows
 * first.
 */
#include "slot/themes/zeus/zeus_free_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/slot_events.h"
#include "slot/themes/common/designer_spins.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void ZeusFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("textCount", textCount);
  fields.Read("buttonStart", buttonStart);
  fields.Read("freeGameUI", freeGameUI);
  fields.Read("_config", _config);
  fields.Read("reelControl", reelControl);
  fields.Read("demowhells", demowhells);
}

void ZeusFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  // Done before the delayed redraw below, so that the reels and lines are shown under the free
  // game's configuration.
  SwitchConfig();
  playerBet = engine::Decimal(1);
  // The triggering panel (the chain's current result: the session's last local panel is empty
  // online) is shown again, under the free game's configuration, with its lines.
  themes::Later(*this, 1.1f, [this] {
    SlotReels& reels = themes::ReelsOf(reelControl.Get());
    SlotProcessManager* chain = SlotProcessManager::Instance();
    // With no chain or no current result the reels keep what they show, and the line effect still
    // runs on that.
    if (std::shared_ptr<const BetResultData> shown = chain ? chain->GetCurentResult() : nullptr) {
      reels.SetWhellData(*shown);
      if (auto* control = dynamic_cast<SlotReelControl*>(&reels)) control->ResetWheelsToFinalWhell();
    }
    reels.ShowLineEffect();
  });
}

// If loading fails, machineConfig_ stays null, which tells OnProcessDestroy that there is nothing
// to put back.
void ZeusFreeGameProcessLayout::SwitchConfig() {
  if (_config.empty()) return;
  std::shared_ptr<const SlotGameConfig> config = SlotGameConfig::Load(_config);
  if (!config) {
    engine::log::Error(
        "ZeusFreeGameProcessLayout: the free game's configuration \"{}\" cannot be read; the "
        "machine's stays",
        _config);
    return;
  }
  // Must be taken before the next line replaces the current configuration, or the free game's own
  // would be restored at the end.
  machineConfig_ = SlotUtility::CurrentSlotConfigShared();
  SlotUtility::SetCurrentSlotConfig(std::move(config));
  engine::log::Info("ZeusFreeGameProcessLayout: the free game plays under \"{}\"", _config);
}

void ZeusFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &ZeusFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::SetFreeGameWheels,
                    &ZeusFreeGameProcessLayout::SetFreeGameWheels);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::ReCallFreeSpin,
                    &ZeusFreeGameProcessLayout::ReStartFreeGame);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &ZeusFreeGameProcessLayout::ShowResult);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
}

void ZeusFreeGameProcessLayout::OnProcessDestroy() {
  // Events are cut off before the configuration changes back, so no handler of this layout runs
  // under the machine's tables.
  bindings_.clear();
  if (machineConfig_) SlotUtility::SetCurrentSlotConfig(std::move(machineConfig_));
}

void ZeusFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                        std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  int32_t& count = themes::FreeGameCount();
  // Read before the count is raised, as afterwards an entry and a retrigger look alike. With
  // FreeGameCount 10, an entry goes from 0 to 10, and a retrigger with 4 spins left goes to 14.
  const bool first = count <= 0;
  count += FreeGameCount;
  ShowCount();
  if (!first) {
    // A retrigger lets the chain continue at once and leaves the stored _onFinish alone; that one
    // belongs to the entry and is called in Destroy.
    if (onFinish) onFinish();
    return;
  }
  _onFinish = std::move(onFinish);
  themes::Later(*this, 3, [this] {
    themes::FlowTrigger("SettlementFinish");
    StartFreeGame();
  });
}

void ZeusFreeGameProcessLayout::StartFreeGame() {
  themes::SetSpinButtonShown(false);
  if (engine::GameObject* start = buttonStart.Get()) start->SetActive(false);
  if (engine::GameObject* ui = freeGameUI.Get()) ui->SetActive(true);
  themes::FlowTrigger("StartFreeGame");
  if (isAuto) themes::Later(*this, 2, [] { themes::FlowTrigger("FreeSpin"); });
}

void ZeusFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

void ZeusFreeGameProcessLayout::SetFreeGameWheels(const std::string&, const engine::Boxed& o) {
  // The bonus's merged wheel stands on the free game's reels at once: cleared, set, shown final.
  const WhellsData* wheel = o.As<WhellsData>();
  // The payload is null when the event carries no wheel or another type; the reels are then left
  // untouched.
  if (!wheel) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  auto* control = dynamic_cast<SlotReelControl*>(&reels);
  if (control) control->ResetWhell();
  reels.SetWhellData(*wheel);
  if (control) control->ResetWheelsToFinalWhell();
}

// Shows the total so far and, in auto play, resumes the spins after 1 s. Once SettleMent has run,
// a late call is ignored, so no spin starts during the closing pause.
void ZeusFreeGameProcessLayout::ReStartFreeGame(const std::string&, const engine::Boxed&) {
  if (ended_) return;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            TotalWin.ToString());
  if (isAuto) themes::Later(*this, 1, [] { themes::FlowTrigger("FreeSpin"); });
}

void ZeusFreeGameProcessLayout::FreeSpin() {
  // Drops a trigger that comes during a roll or after settling; otherwise one result event would
  // have to answer for two draws and two counted spins.
  if (ended_ || spinning_) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  size_t drawn = 0;
  whellsData = themes::RandomEntry(demowhells, "ZeusFreeGameProcessLayout", &drawn);
  SlotGameManager* session = SlotGameManager::Instance();
  // The bonus a scatter entry starts begins at the wheel this draw names.
  if (session && !demowhells.empty()) {
    // Draw 4 sets wheel 4, draw 1 sets wheel 2 and draw 0 sets wheel 0; any other draw leaves the
    // index as it was. The Zeus bonus copies this value in its Start.
    if (drawn == 4) session->whellsIndex = 4;
    else if (drawn == 1) session->whellsIndex = 2;
    else if (drawn == 0) session->whellsIndex = 0;
  }
  WinNumber = themes::DesignerWin(playerBet, whellsData);
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(whellsData);
  // The Zeus bonus puts this stored wheel on the reels when it starts, so it has to be the scatter
  // panel just drawn.
  if (session && whellsData.resultProcessType == static_cast<uint32_t>(ResultProcessType::ScatterWin))
    session->demo.whellsData = whellsData;
  // Counted when the spin starts, so the label shows the spins still to come and the last spin
  // runs with 0.
  themes::FreeGameCount() -= 1;
  ShowCount();
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void ZeusFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void ZeusFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  if (!spinning_) return;
  spinning_ = false;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  const float lineShow = reels.ShowLineEffect();
  // The line display, one second and the gold collection follow one another. With 2 s of lines and
  // no gold, the wait is 3 s, or 1.5 s at time scale 2.
  const float wait = lineShow + 1 + reels.ShowGoldCollect();
  // TotalWin is not added to anywhere in this file; the spin's win and the total are both handed
  // to the shared helper, so accounting changes belong there.
  themes::ReportFreeSpinWin(*this, wait / themes::TimeScale(),
                            TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, true, WinNumber, TotalWin,
                            isAuto, autoDelayTime);
}

void ZeusFreeGameProcessLayout::SettleMent() {
  if (ended_) return;
  // Set at once, although the end comes 5 s later: it blocks FreeSpin, ReStartFreeGame and a
  // second settlement in between.
  ended_ = true;
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  themes::Later(*this, 5, [this] { Destroy(); });
}

// Tells the flow and the other listeners that the feature is over before the chain's callback
// runs, and destroys the object last because the steps above still use it. The machine's
// configuration comes back in OnProcessDestroy.
void ZeusFreeGameProcessLayout::Destroy() {
  themes::FlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  TriggerManager::Broadcast(slot_events::kSlot005_001, TriggerType::Trigger);
  themes::SetSpinButtonShown(true);
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

void ZeusFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
