/*
 * Carries a spin from the known final panel to the staggered landings. InitReelCtl checks the
 * reels against the machine, fills the timing lists and raises ready_, without which Spin and
 * StopSpin refuse. SetWhellData stores the panel and has to come before StopSpin, which computes
 * the schedule from finalWhell and spinType. Spin clears the previous display and starts the reels
 * in turn; StopSpin starts a landing routine per scheduled reel, plus a speed-up routine where
 * anticipation applies. These routines outlast the calls that start them, so they resolve their
 * reels after waiting.
 */
#include "slot/reels/slot_reel_control.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "framework/assets/pool.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_setting.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/numdipose.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_panel_result_check.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_manager.h"

namespace {
engine::Handle<SlotReelControl>& MainHandle() {
  static engine::Handle<SlotReelControl> main;
  return main;
}
}  // namespace

SlotReelControl* SlotReelControl::Main() { return MainHandle().Get(); }

void SlotReelControl::ReadFields(engine::Fields& fields) {
  fields.Read("_gameType", _gameType);
  fields.Read("isMainControl", isMainControl);
  fields.Read("reelList", reelList);
  fields.Read("ifResetWheelToDefault", ifResetWheelToDefault);
  fields.Read("awardEffectContent", awardEffectContent);
  fields.Read("callGameObjContent", callGameObjContent);
  fields.Read("StayReelTime", StayReelTime);
  fields.Read("CashSpinStopTime", CashSpinStopTime);
  fields.Read("CashSpinWaitTime", CashSpinWaitTime);
  fields.Read("pinningObjContent", pinningObjContent);
  fields.Read("wildObject", wildObject);
  fields.Read("treasure", treasure);
  fields.Read("_gameOrderIndex", _gameOrderIndex);
  fields.Read("betMoney", betMoney);
}

void SlotReelControl::After(float seconds, std::function<void()> fn) {
  if (!gameObject().ActiveInHierarchy()) return;
  // A coroutine lambda invoked at once: clang 14's fuzzing instrumentation refuses a free
  // coroutine function in an anonymous namespace.
  StartCoroutine([](float wait, std::function<void()> action) -> engine::Routine {
    // Both values are parameters because a coroutine keeps those in its own frame; captures would
    // stay in the temporary closure, which is gone when the wait ends.
    co_await engine::WaitForSeconds{wait};
    action();
  }(seconds, std::move(fn)));
}

// The main controller takes its game type from the mode stack before InitReelCtl, which chooses
// the starting panel and the pinning by that type.
void SlotReelControl::Start() {
  started_ = true;
  spinTypeLink_ = TriggerManager::Connect(TriggerIDCollection::SlotReelController::SetSpinType,
                                          TriggerCallBack::Bind(this, &SlotReelControl::SetSpinType), {});
  pinListLink_ = TriggerManager::Connect(TriggerIDCollection::SlotReelController::SetPiningList,
                                         TriggerCallBack::Bind(this, &SlotReelControl::SetPiningList), {});
  if (isMainControl) {
    MainHandle() = engine::Handle<SlotReelControl>(this);
    if (!GameModeStack::States().empty()) _gameType = GameModeStack::GetGameState();
  }
  InitReelCtl();
}

void SlotReelControl::OnDestroy() {
  if (SharedObjectPool* pool = SharedObjectPool::Instance(); pool && !awardEffectKey.empty()) {
    pool->Clear(awardEffectKey);
    pool->Clear(awardEffectKey + "Big");
  }
  spinTypeLink_ = {};
  pinListLink_ = {};
  // Another controller may have become the main one since, so the handle is emptied only while it
  // still points here.
  if (Main() == this) {
    MainHandle() = {};
  }
}

// An empty box leaves the type unchanged. SetWhellData puts it back to Normal, so a value affects
// the schedule only if it arrives between the panel and StopSpin.
void SlotReelControl::SetSpinType(const std::string& /*s*/, const engine::Boxed& o) {
  if (const SpinType* type = o.As<SpinType>()) spinType = *type;
  else if (o.HasValue()) spinType = static_cast<SpinType>(TriggerManager::Int(o));
}

// The cell index arrives as text. std::stoi throws when there is no leading number or it does not
// fit an int; such text is logged and not queued.
void SlotReelControl::SetPiningList(const std::string& s, const engine::Boxed& /*o*/) {
  try {
    piningIndexList.push_back(std::stoi(s));
  } catch (...) {
    engine::log::Warning("SetPiningList: '{}' is not a cell index", s);
  }
}

void SlotReelControl::InitReelCtl() {
  // Lowered first, so every early return below leaves the controller refusing to spin, even after
  // an earlier success.
  ready_ = false;
  _config = SlotUtility::CurrentSlotConfig();
  if (!_config) {
    engine::log::Error("SlotReelControl on {}: no current machine configuration", gameObject().Name());
    return;
  }
  // The scene's art setting supplies the gold collection's coin art and its treasure.
  if (const SlotGameSetting* setting = SlotGameSetting::instance) {
    wildObject = setting->wildObject;
    treasure = setting->treasure;
  }
  if (!treasure) treasure = engine::Handle<engine::GameObject>(engine::Find("TreasureCollectObj"));
  if (treasure) treasure->transform().localPosition.x = 825;
  SlotReelManager* manager = SlotReelManager::instance;
  const SlotGameLayoutData layout = manager ? manager->_layout : SlotGameLayoutData{};
  awardEffect = layout.AwardEffectObj;
  // InitDefautData
  if (SlotProcessManager* chain = SlotProcessManager::Instance(); chain && chain->GetCurentResult() && !isTest) {
    _curentResult = chain->GetCurentResult();
    if (_gameType == CurrentSlotGameType::InFG && !_curentResult->onSwitchPanel.empty()) ifResetWheelToDefault = true;
  }
  // Built once and kept when initialisation repeats. StopSpin uses it without a check, which holds
  // because ready_ is raised only further down.
  if (!_callGameHandler)
    _callGameHandler = std::make_unique<CallGameHandler>(
        _gameOrderIndex, callGameObjContent ? &callGameObjContent->transform() : nullptr, nullptr);
  // InitReelData: every reel needs a setting; a reel-set that does not fit is refused.
  const size_t reels = reelList.size();
  // Without a manager this list is empty, so the size check below refuses the machine. Surplus
  // settings are accepted.
  const std::vector<ReelLayoutData> settings = manager ? manager->_reelSetting : std::vector<ReelLayoutData>{};
  if (reels == 0 || reels != static_cast<size_t>(_config->Reels())) {
    engine::log::Error("SlotReelControl on {}: {} reels for a machine of {}", gameObject().Name(), reels,
                       _config->Reels());
    return;
  }
  if (settings.size() < reels) {
    engine::log::Error("SlotReelControl on {}: {} reel settings for {} reels", gameObject().Name(), settings.size(),
                       reels);
    return;
  }
  bool reelsOk = true;
  // Init stands before reelsOk in the condition, so the remaining reels are still initialised
  // after one has failed. An empty handle counts as a failure.
  for (size_t i = 0; i < reels; ++i)
    reelsOk = reelList[i] && reelList[i]->Init(settings[i], static_cast<int32_t>(i), i + 1 == reels) && reelsOk;
  if (!reelsOk) {
    engine::log::Error("SlotReelControl on {}: a reel could not be initialised", gameObject().Name());
    return;
  }
  // InitReelTimeData: a repeated initialisation replaces the lists.
  ReelStartTimeList.clear();
  ReelStopTimeList.clear();
  ReelSpeedScaleList.clear();
  for (const ReelLayoutData& s : settings) {
    ReelStartTimeList.push_back(s.StartSecond);
    ReelStopTimeList.push_back(s.StopSecond);
    ReelSpeedScaleList.push_back(s.SpeedScale);
  }
  SlotPanelResultCheck::Initialize(*_config);
  ready_ = true;
  _firstSetDefault = true;
  _defaultWheelData = WhellsData{};
  // The flag is assigned either way here: nine cells in the panel or the switch panel turn it on,
  // other sizes turn it off whatever it held.
  if (_gameType == CurrentSlotGameType::InFG && !isTest && _curentResult)
    ifResetWheelToDefault = _curentResult->Panel.size() == 9 || _curentResult->onSwitchPanel.size() == 9;
  if (ifResetWheelToDefault) ResetWheelsToDefault();
  if (_gameType == CurrentSlotGameType::InAG) After(1, [this] { PinningObjects(); });
}

// Each field becomes a win group under its position, and the line data is counted from the end:
// with five fields, linesID is field 2 and linesEnd is field 3. Three fields or fewer mean no
// lines.
void SlotReelControl::WriteResultWins(const BetResultData& r) {
  _awardspriteIndex.clear();
  for (size_t k = 0; k < r.aggregateFields.size(); ++k)
    _awardspriteIndex[static_cast<int32_t>(k)] = r.aggregateFields[k];
  if (r.aggregateFields.size() > 3) {
    linesID = r.aggregateFields[r.aggregateFields.size() - 3];
    linesEnd = r.aggregateFields[r.aggregateFields.size() - 2];
  } else {
    // A result without line groups shows no lines of the previous spin.
    linesID.clear();
    linesEnd.clear();
  }
}

// The type returns to Normal ahead of the CollectData broadcast, so a type set by a listener in
// answer is not overwritten here.
void SlotReelControl::SetWhellData(const BetResultData& r) {
  finalWhell = r.Panel;
  shortPanelTold_ = false;
  award = r.award;
  logos = r.Logos;
  WriteResultWins(r);
  spinType = SpinType::Normal;
  WhellsData collect;
  collect.whell = r.Panel;
  collect.award = r.award;
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::CollectData, TriggerType::Trigger, "",
                            engine::Boxed(collect));
  SlotPanelResultCheck::Check(finalWhell);
}

// Clearing the win groups keeps those of an earlier result from surviving. In test mode, winning
// cells 2 and 7 make group 0 {2, 7}.
void SlotReelControl::SetWhellData(const WhellsData& w) {
  finalWhell = w.whell;
  shortPanelTold_ = false;
  awardspriteIndex = w.awardspriteIndex;
  _awardspriteIndex.clear();
  // Only a test panel names its winning cells as win group 0; other local panels show their lines.
  if (isTest) {
    std::vector<int32_t>& group = _awardspriteIndex[0];
    std::string line = "awardTemp :  ";
    for (int32_t v : w.awardspriteIndex) {
      group.push_back(v);
      line += std::to_string(v) + " ";
    }
    engine::log::Info("{}>>>", line);
  }
  award = w.award;
  linesID = w.LinesID;
  linesEnd = w.LinesEnd;
  logos = w.logos;
  spinType = SpinType::Normal;
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::CollectData, TriggerType::Trigger, "",
                            engine::Boxed(w));
  SlotPanelResultCheck::Check(finalWhell);
}

// Leaves finalWhell, award, logos, the line data and the win groups alone, since the new result
// may already be stored when Spin calls this.
void SlotReelControl::ResetWhell() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::DisableLittleIcon, TriggerType::UnTrigger);
  for (auto& obj : needClearObj)
    if (obj) engine::Destroy(obj.Get());
  needClearObj.clear();
  // The effects have to return under awardEffectContent before the loop below, which switches off
  // only that object's children.
  for (auto& effect : _awardEffects)
    if (effect && awardEffectContent) effect->transform().SetParent(&awardEffectContent->transform(), false);
  _awardEffects.clear();
  if (awardEffectContent)
    for (int i = 0; i < awardEffectContent->ChildCount(); ++i) awardEffectContent->Child(i)->SetActive(false);
  for (auto& reel : reelList)
    if (reel) reel->ResetImage();
  scatterCount = 0;
  awardObjLists.clear();
  awardObjs.clear();
  awardImage.clear();
  awardIndex.clear();
  goldTransList.clear();
  scatterTransList.clear();
  bounsTransList.clear();
  BounsObject.clear();
  JacketPotObject.clear();
  piningIndexList.clear();
  ++cycleGeneration_;
}

void SlotReelControl::Spin() {
  if (!ready_) {
    engine::log::Error("SlotReelControl on {}: spin refused, the reels are not initialised", gameObject().Name());
    return;
  }
  ResetWhell();
  StartCoroutine(StartReels());
}

// The waits add up, as each begins once the previous reel has started: 0, 0.2 and 0.2 seconds
// start reels at 0, 0.2 and 0.4. An empty list gets one frame to be filled, otherwise no reel
// starts.
engine::Routine SlotReelControl::StartReels() {
  if (ReelStartTimeList.empty()) co_await engine::NextFrame{};
  for (size_t i = 0; i < reelList.size() && i < ReelStartTimeList.size(); ++i) {
    co_await engine::WaitForSeconds{ReelStartTimeList[i]};
    if (reelList[i]) reelList[i]->Rolling();
  }
}

float SlotReelControl::StopSpin() {
  if (!ready_) {
    engine::log::Error("SlotReelControl on {}: stop refused, the reels are not initialised", gameObject().Name());
    return 0;
  }
  const int32_t cells = static_cast<int32_t>(_cellCount());
  const int32_t d = _callGameHandler->UpdateCallGameState(finalWhell, cells);
  _startCallGameReelIndex = disReelindex = d;
  StopScheduleInput in;
  in.stopTimes = ReelStopTimeList;
  in.speedScales = ReelSpeedScaleList;
  in.reels = static_cast<int>(reelList.size());
  in.timeScale = timeScale;
  in.firstCallReel = d;
  in.reelLimit = _config->Reels();
  in.ninePanel = finalWhell.size() == 9;
  in.machine = SlotUtility::CurrentMachine();
  in.wildAnticipation = _callGameHandler->GetWildType();
  in.spinType = spinType;
  in.stayReelTime = StayReelTime;
  in.cashSpinStopTime = CashSpinStopTime;
  in.cashSpinWaitTime = CashSpinWaitTime;
  lastSchedule = ComputeStopSchedule(in);
  // Both routines count their waits from this call, unlike the added-up start times. A negative
  // frameAt means the reel gets no anticipation.
  for (size_t i = 0; i < lastSchedule.reels.size(); ++i) {
    const ReelStopEntry& e = lastSchedule.reels[i];
    if (e.frameAt >= 0) StartCoroutine(DelayShowTrail(reelList[i], static_cast<int32_t>(i), e.frameAt, e.factor));
    StartCoroutine(RollDelayStop(static_cast<int32_t>(i), e.landAt, e.factor));
  }
  return lastSchedule.total;
}

// The order matters: the stack is reordered to obtain the end target group, its symbols are
// written, and only then does the landing begin. The factor divides the speed, so 170 with factor
// 2 gives 85, and 0 counts as 1. The index is checked after the wait because the reel list can be
// replaced meanwhile.
engine::Routine SlotReelControl::RollDelayStop(int32_t reelIndex, float delay, float speedLV) {
  co_await engine::WaitForSeconds{delay};
  if (reelIndex < 0 || static_cast<size_t>(reelIndex) >= reelList.size()) co_return;
  SlotReel* reel = reelList[static_cast<size_t>(reelIndex)].Get();
  if (!reel) co_return;
  if (ImageGroup* group = reel->GetTargetImageGroup()) SetWhell(*group, reel->_lockScale, reelIndex);
  reel->IRollStop();
  reel->_tempSpeed = reel->_speed / (speedLV != 0 ? speedLV : 1);
  if (_callGameHandler) _callGameHandler->HideAllCallObject();
}

engine::Routine SlotReelControl::DelayShowTrail(engine::Handle<SlotReel> slotReel, int32_t index, float delay,
                                                float speedLV) {
  co_await engine::WaitForSeconds{delay};
  SlotReel* reel = slotReel.Get();
  if (!reel) co_return;
  // Here the factor multiplies, and turbo comes on top: speed 170, factor 2 and timeScale 2 give
  // 680.
  reel->_tempSpeed = speedLV * reel->_speed * timeScale;
  if (_callGameHandler) _callGameHandler->MoveCallGameFrame(index, reel->transform());
}

void SlotReelControl::ShowResult() {
  if (_callGameHandler) _callGameHandler->HideAllCallObject();
}
