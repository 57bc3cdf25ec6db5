/*
 * Runs a free-spin feature with pinned prize cells, in two variants chosen by `jackVariant_`.
 * Execute takes the triggering result and sets the shared spin count, and Start binds the events
 * and opens the play after a panel animation. Each AutoFreeSpin event then either plays a step
 * (Request, CallbetResult, StopFreeSpin, ShowResultAfter) or, once the count is used up, collects
 * the pinned cells and ends through GameFinish and Destroy. The pinned cells belong to the reel
 * control's lists, which are emptied both in Init and in OnProcessDestroy. `pending_` and
 * `collecting_` keep steps and the collection from overlapping.
 */
#include "slot/themes/mine/mine_any_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"
#include "slot/themes/mine/slot_pinning_obj_collect.h"

void MineAnyGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("freegameObj", freegameObj);
  fields.Read("animatorPanel", animatorPanel);
  fields.Read("textCount", textCount);
  fields.Read("reelControl", reelControl);
  fields.Read("pinnedLayer", pinnedLayer);
  fields.Read("getLightObj", getLightObj);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("darkSpriteIndex", darkSpriteIndex);
  fields.Read("shineSpriteIndex", shineSpriteIndex);
  fields.Read("maxReelIndex", maxReelIndex);
  fields.Read("_gameType", _gameType);
  fields.Read("offlineSteps", offlineSteps);
  fields.Read("offlineAGTimes", offlineAGTimes);
}

// Gives null when the reels are of another class, so callers test the result before using the
// pinning lists.
SlotReelControl* MineAnyGameProcessLayout::Control() {
  return dynamic_cast<SlotReelControl*>(&themes::ReelsOf(reelControl.Get()));
}

bool MineAnyGameProcessLayout::Offline() {
  SlotGameManager* session = SlotGameManager::Instance();
  return !session || !session->Online();
}

void MineAnyGameProcessLayout::Init() {
  themes::FeatureLog(jackVariant_ ? "Scatter Object Init" : "FG Object Init");
  if (engine::GameObject* frame = freegameObj.Get()) frame->SetActive(false);
  // The feature starts with no pinned cells; the reels copy landed prizes into the layer.
  if (SlotReelControl* control = Control()) {
    control->needPinningObjList.clear();
    control->pinningObjIndex.clear();
    for (auto& [index, cell] : control->pinningObjDic)
      if (cell) engine::Destroy(cell.Get());
    control->pinningObjDic.clear();
    // The layer is lent only to reels that have none of their own; `lentLayer_` records this so
    // that OnProcessDestroy takes back only what was lent.
    if (!control->pinningObjContent && pinnedLayer) {
      control->pinningObjContent = pinnedLayer;
      lentLayer_ = true;
    }
  }
}

void MineAnyGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  const int32_t machine = SlotUtility::CurrentMachine();
  if (jackVariant_) {
    JackExecute(std::move(result), std::move(onFinish));
    return;
  }
  WinNumber = engine::Decimal();
  if (result && !result->PrepareFields.empty()) {
    // The index left out depends on the machine: fields 4, 1, 2 give 6 on 113 and 5 on 114. On
    // other machines the total starts at zero.
    if (machine == 113) WinNumber = mine::SumPrepareFields(result->PrepareFields, 1);
    else if (machine == 114) WinNumber = mine::SumPrepareFields(result->PrepareFields, 2);
  }
  themes::FeatureLog("FG Object Execute");
  betResult = result;
  themes::FlowTrigger("SettlementFinish");
  ShwoChangeScenePanel();
  SlotGameManager* session = SlotGameManager::Instance();
  engine::log::Info("初始金额  :  {0}  ,  是否是第一次进去   :  {1}   ，  当前余额 blance ：{2}", WinNumber.ToString(),
                    result ? result->ProcessFlag : 0u, session ? session->_balance.ToString() : std::string("0"));
  const int32_t before = themes::FreeGameCount();
  // A reported 7 counts as 6 spins; other values are taken as they are. They are added to what is
  // left, so 2 remaining and 3 reported make 5. A zero is replaced by the designer's count only
  // when offline.
  const int32_t times = result ? (result->AGTimes == 7 ? 6 : result->AGTimes) : 0;
  themes::FreeGameCount() = before + (times == 0 && Offline() ? offlineAGTimes : times);
  if (before > 0) {
    // A retrigger of the running feature: it simply has more spins, and the chain goes on.
    if (onFinish) onFinish();
  } else {
    // Held until Destroy runs it, unless a played step drops it first in CallbetResult.
    _onFinish = std::move(onFinish);
  }
}

// Unlike the other variant, this one replaces the spin count instead of adding to it: with 2 left
// and 3 reported the count becomes 3. A reported 7 becomes 3 as well. `before` must be read first,
// since it decides both whether the total restarts and whether the continuation runs at once or is
// kept.
void MineAnyGameProcessLayout::JackExecute(std::shared_ptr<const BetResultData> result,
                                           std::function<void()> onFinish) {
  const int32_t before = themes::FreeGameCount();
  // The total restarts with each feature; a retrigger adds to the running one.
  if (before <= 0) WinNumber = engine::Decimal();
  if (result) WinNumber += mine::SumPrepareFields(result->PrepareFields, 1);
  themes::FeatureLog("FG Object Execute");
  betResult = result;
  if (engine::Animator* effect = agEffect.Get()) effect->SetTrigger("Win");
  if (engine::Animator* panel = animatorPanel.Get()) panel->gameObject().SetActive(false);
  themes::Later(*this, 1.5f, [this] { ShwoChangeScenePanel(); });
  const int32_t count = result ? ServerCount(*result) : 0;
  const int32_t times = count == 7 ? 3 : count;
  themes::FreeGameCount() = times == 0 && Offline() ? offlineAGTimes : times;
  ShowCount();
  if (before > 0) {
    if (onFinish) onFinish();
  } else {
    _onFinish = std::move(onFinish);
  }
}

// Pinning here follows the OnPinning event, where the other variant pins on ShowResult. With no
// spins left the events stay bound but no start is scheduled.
void MineAnyGameProcessLayout::JackStart() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &MineAnyGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::OnPinning,
                    &MineAnyGameProcessLayout::OnPinning);
  ShowCount();
  if (engine::Animator* flow = themes::SlotFlow())
    if (flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", true);
  if (themes::FreeGameCount() <= 0) return;
  if (engine::GameObject* frame = freegameObj.Get()) frame->SetActive(false);
  // Worked out from the triggering result now and captured by value, because the reply below takes
  // the place of `betResult`.
  const bool showTotal = betResult && betResult->ProcessFlag == 0;
  // A 7 needs one more step before play opens. Its reply becomes the initial result of the chain
  // and of this layout before the reels are set up again, and only then does the start delay
  // begin.
  if (betResult && betResult->AGTimes == 7) {
    Request([this, showTotal](std::shared_ptr<const BetResultData> reply) {
      if (showTotal)
        TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                  WinNumber.ToString());
      if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
      betResult = reply;
      if (SlotReelControl* control = Control()) control->InitReelCtl();
      themes::FlowTrigger("SettlementFinish");
      ShwoChangeScenePanel();
      themes::Later(*this, 3.5f, [this] { StartFreeGame(); });
    });
    return;
  }
  themes::FlowTrigger("SettlementFinish");
  if (showTotal)
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                              WinNumber.ToString());
  ShwoChangeScenePanel();
  themes::Later(*this, 3.5f, [this] { StartFreeGame(); });
}

void MineAnyGameProcessLayout::OnPinning(const std::string&, const engine::Boxed&) {
  if (SlotReelControl* control = Control()) control->PinningObjects();
}

void MineAnyGameProcessLayout::Start() {
  if (jackVariant_) {
    JackStart();
    return;
  }
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &MineAnyGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &MineAnyGameProcessLayout::ShowResult);
  // The mode is pushed a second after the start and only if it is not on the stack yet. `ownMode_`
  // marks the entry as this layout's, so that OnProcessDestroy does not remove one pushed by
  // others.
  themes::Later(*this, 1, [this] {
    // The feature plays in its own mode on top of the one the chain pushed (the reels pin in it).
    if (_gameType == CurrentSlotGameType::InAG && !GameModeStack::Contains(CurrentSlotGameType::InAG)) {
      GameModeStack::AddGameState(CurrentSlotGameType::InAG);
      ownMode_ = true;
    }
  });
  ShowCount();
  if (engine::Animator* flow = themes::SlotFlow())
    if (flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", true);
  // In automatic play a flow still standing in "ResetUI" is moved on even when no spins are left,
  // since this comes before the count is tested.
  if (isAuto && themes::FlowInState("ResetUI")) themes::FlowTrigger("SettlementFinish");
  if (themes::FreeGameCount() <= 0) return;
  if (engine::GameObject* frame = freegameObj.Get()) frame->SetActive(false);
  const int32_t machine = SlotUtility::CurrentMachine();
  // On this machine a 7 fetches a step before play opens. `isFirst_` is still set when the reply
  // is stored, so the first FreeSpin plays this very reply instead of asking for another.
  if (machine == 113 && betResult && betResult->AGTimes == 7) {
    if (betResult->ProcessFlag == 0)
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                WinNumber.ToString());
    Request([this](std::shared_ptr<const BetResultData> reply) {
      if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
      betResult = reply;
      if (SlotReelControl* control = Control()) control->InitReelCtl();
      themes::FlowTrigger("SettlementFinish");
      ShwoChangeScenePanel();
      themes::Later(*this, 2, [this] { StartFreeGame(); });
    });
    return;
  }
  // The first start on 114 overrides the count Execute set with 3, and leaves the total win
  // display alone; the broadcast belongs to the other cases.
  if (machine == 114 && isFirst_) themes::FreeGameCount() = 3;
  else if (betResult && betResult->ProcessFlag == 0)
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                              WinNumber.ToString());
  themes::FlowTrigger("SettlementFinish");
  ShwoChangeScenePanel();
  themes::Later(*this, 2, [this] { StartFreeGame(); });
}

// Undoes what the feature left in the reel control: the cells are destroyed before the dictionary
// is cleared, as its handles are what leads to them. Reels with a pinning layer of their own keep
// it.
void MineAnyGameProcessLayout::OnProcessDestroy() {
  bindings_.clear();
  if (SlotReelControl* control = Control()) {
    for (auto& [index, cell] : control->pinningObjDic)
      if (cell) engine::Destroy(cell.Get());
    control->pinningObjDic.clear();
    control->needPinningObjList.clear();
    control->pinningObjIndex.clear();
    if (lentLayer_) control->pinningObjContent = {};
  }
  // The feature's own mode goes first; the base then takes off the one the chain pushed.
  if (ownMode_ && GameModeStack::GetGameState() == CurrentSlotGameType::InAG) GameModeStack::RemoveGameStatePeek();
  else if (ownMode_) GameModeStack::Remove(CurrentSlotGameType::InAG);
}

// The object is activated before the trigger is set because JackExecute switches it off.
void MineAnyGameProcessLayout::ShwoChangeScenePanel() {
  engine::Animator* panel = animatorPanel.Get();
  if (!panel) return;
  panel->gameObject().SetActive(true);
  panel->SetTrigger("Fast");
}

void MineAnyGameProcessLayout::StartFreeGame() {
  if (engine::GameObject* frame = freegameObj.Get()) frame->SetActive(true);
  // A flow already in one of these states is past the start, so it gets no second start trigger.
  if (!themes::FlowInState("FreeSpin") && !themes::FlowInState("FreeResult")) themes::FlowTrigger("StartFreeGame");
  if (isAuto) themes::Later(*this, jackVariant_ ? 2.0f : 2.5f, [] { themes::FlowTrigger("FreeSpin"); });
}

// The turning point of the loop: a count of 0 or less leads to the collection, anything above it
// to another step. The count must therefore be up to date before this event comes.
void MineAnyGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) ShowCollectEffect();
  else FreeSpin();
}

void MineAnyGameProcessLayout::Request(std::function<void(std::shared_ptr<const BetResultData>)> onReply) {
  if (pending_) return;  // one step at a time
  // Set before the call because an offline step answers inside RequestStep. Set afterwards, the
  // flag would stay on and block the next step.
  pending_ = true;
  mine::RequestStep(offlineSteps, offlineNext_,
                    [this, alive = engine::Handle<engine::Component>(this),
                     onReply = std::move(onReply)](std::shared_ptr<const BetResultData> reply) {
                      // The reply may come after this component is gone, so the handle is tested
                      // before any member is touched.
                      if (!alive) return;
                      // Cleared before the callback, which may then ask for the next step itself.
                      pending_ = false;
                      onReply(std::move(reply));
                    });
}

// Does nothing while a reply is awaited or the cells are being collected, so a repeated event
// cannot start a second spin. Outside the Jack variant the first spin plays the result already
// held, from Execute or from the step fetched in Start; later ones request a new step.
void MineAnyGameProcessLayout::FreeSpin() {
  if (collecting_ || pending_) return;
  if (isFirst_ && !jackVariant_) {
    isFirst_ = false;
    if (themes::FreeGameCount() > 0 && betResult) {
      CallbetResult(betResult);
      return;
    }
  }
  Request([this](std::shared_ptr<const BetResultData> reply) { CallbetResult(std::move(reply)); });
}

void MineAnyGameProcessLayout::CallbetResult(std::shared_ptr<const BetResultData> result) {
  if (!result) return;
  // The received result is const and may be shared, so the panel is redrawn on a copy, which is
  // then what the chain, the reels and `betResult` all use.
  auto redrawn = std::make_shared<BetResultData>(*result);
  GetBetResult(*redrawn);
  betResult = redrawn;
  // Counted down at once for the label, say 6 to 5; ShowResultAfter later puts the server's number
  // in its place.
  themes::FreeGameCount() -= 1;
  ShowCount();
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  // The step runs the chain as a round of its own, which ends by itself: the round this layout
  // was executed in is over, and its continuation must not finish it a second time.
  _onFinish = nullptr;
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(redrawn);
  reels.SetWhellData(*redrawn);
  // Without `isAuto` no stop is scheduled here.
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

// Turns awards into symbols: awards 0, 50, 0 give dark, shine, dark. The panel is lengthened first
// so that each award index has a cell to write.
BetResultData& MineAnyGameProcessLayout::GetBetResult(BetResultData& result) {
  if (result.Panel.size() < result.award.size()) result.Panel.resize(result.award.size());
  for (size_t i = 0; i < result.award.size(); ++i)
    result.Panel[i] = result.award[i] >= 1 ? shineSpriteIndex : darkSpriteIndex;
  // Prizes join the total only with the result that reports no spins left, so earlier steps do not
  // add theirs. At bet 1, awards 50 and 100 add 3.
  if (ServerCount(result) == 0) {
    const double bet = mine::CurrentBet();
    for (int32_t a : result.award)
      if (a > 0) WinNumber += mine::CellValue(a, bet);
  }
  return result;
}

int32_t MineAnyGameProcessLayout::ServerCount(const BetResultData& result) const {
  // The reply conversion fills the hold-and-spin count only on the machines its rules name; the
  // Jack machine's server sends it in the free-game slot, so without this the feature would
  // start with no spins online and never end.
  if (jackVariant_ && result.AGTimes == 0 && !Offline()) return result.FGTimes;
  return result.AGTimes;
}

void MineAnyGameProcessLayout::StopFreeSpin() {
  const float t = themes::ReelsOf(reelControl.Get()).StopSpin();
  if (jackVariant_) engine::log::Info(">>> reelTime： {0}", t + 0.5f);
  // A time scale of 0 or less counts as 1, which avoids dividing by zero. With `t` 1.5 and scale 2
  // the delay is (1.5 + 0.5) / 2 = 1.
  const float scale = engine::Time::timeScale > 0 ? engine::Time::timeScale : 1;
  StartCoroutine(ShowResultAfter((t + 0.5f) / scale));
}

// Runs as a coroutine so that the new count is on the label before the result is shown. Manual
// play ends after the "ShowResult" trigger.
engine::Routine MineAnyGameProcessLayout::ShowResultAfter(float delay) {
  co_await engine::WaitForSeconds{delay};
  themes::FreeGameCount() = betResult ? ServerCount(*betResult) : 0;  // the server's count replaces ours
  ShowCount();
  const float scale = engine::Time::timeScale > 0 ? engine::Time::timeScale : 1;
  co_await engine::WaitForSeconds{1 / scale};
  themes::FlowTrigger("ShowResult");
  if (!isAuto) co_return;
  co_await engine::WaitForSeconds{autoDelayTime / scale};
  // Zero passes too: the flow is also triggered after the last spin, and AutoFreeSpin takes a
  // count of 0 as the cue to collect.
  if (themes::FreeGameCount() >= 0) themes::FlowTrigger("FreeSpin");
}

void MineAnyGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  SlotReelControl* control = Control();
  // Cells are pinned only while the reels themselves are in this mode.
  if (control && control->_gameType == CurrentSlotGameType::InAG) control->PinningObjects();
}

void MineAnyGameProcessLayout::ShowCollectEffect() {
  // A repeated event must not collect, and so finish, twice. The flag also holds back FreeSpin
  // from here on.
  if (collecting_) return;
  collecting_ = true;
  if (SlotReelControl* control = Control()) pinningObjDic = control->pinningObjDic;
  engine::log::Info("pinningObjDic.Count {}", pinningObjDic.size());
  // Each pinned cell adds its exact value at the current bet (its label may be shortened).
  std::map<int32_t, engine::Decimal> values;
  // Keyed by award index, with empty cells left out: awards 0, 50 at bet 2 give the single entry 1
  // = 2.
  if (betResult) {
    const double bet = mine::CurrentBet();
    for (size_t i = 0; i < betResult->award.size(); ++i)
      if (betResult->award[i] > 0) values[static_cast<int32_t>(i)] = mine::CellValue(betResult->award[i], bet);
  }
  SlotPinningObjCollect* collect = SlotPinningObjCollect::Instance();
  // Without a collector the feature still finishes, only without the collecting effect.
  if (!collect) {
    engine::log::Warning("MineAnyGameProcessLayout: no pinned-cell collector in the scene");
    GameFinish();
    return;
  }
  // The Jack variant passes an empty template in place of the light object. The finish callback
  // may outlive this component, hence the handle test inside it.
  collect->CollectPinningObj(
      pinningObjDic, maxReelIndex, jackVariant_ ? engine::TemplateRef() : getLightObj,
      [this, alive = engine::Handle<engine::Component>(this)] {
        if (alive) GameFinish();
      },
      values);
}

// The panel is triggered at 1.5 seconds and the feature removed at 3.5 (Jack) or 3.8, which leaves
// the panel 2 or 2.3 seconds to play.
void MineAnyGameProcessLayout::GameFinish() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot009_001, TriggerType::Trigger);
  themes::Later(*this, 1.5f, [this] { ShwoChangeScenePanel(); });
  themes::Later(*this, jackVariant_ ? 3.5f : 3.8f, [this] { Destroy(); });
}

void MineAnyGameProcessLayout::Destroy() {
  // The total goes out ahead of the finish event, so listeners to the finish come after the total
  // has been announced.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger,
                            WinNumber.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  if (jackVariant_) TriggerManager::Broadcast(slot_events::kDCG001_001, TriggerType::Trigger);
  themes::FlowTrigger("FreeGameEnd");
  // Moved out and emptied before it is called, so the continuation cannot run a second time from
  // the member. It is already empty if any step was played.
  std::function<void()> finish = std::move(_onFinish);
  _onFinish = nullptr;
  if (jackVariant_) {
    // The Jack game hands no continuation back: the settlement on "FreeGameFinish" goes on.
    engine::Animator* flow = themes::SlotFlow();
    // During auto spin the button stays as it is; the other variant shows it in either case.
    if (!flow || !flow->GetBool("AutoSpin")) themes::SetSpinButtonShown(true);
  } else {
    if (finish) finish();
    themes::SetSpinButtonShown(true);
  }
  // Kept last because the component goes with its object, and the lines above still use its
  // members.
  engine::Destroy(&gameObject());
}

// The label does not follow the shared count by itself; a new value appears only once this runs.
void MineAnyGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
