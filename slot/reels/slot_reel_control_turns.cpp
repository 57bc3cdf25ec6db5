/*
 * Drives the reels of a test scene, landing them by the turns they have counted instead of a time
 * schedule. Start connects three triggers and initialises the reels. ClickSpin starts them one by
 * one and, after a wait, passes "Stop" to slotGameFlow; the StopSpin trigger gives each reel a
 * routine that polls GetTurns every frame. ShowResult broadcasts whellsData and sets the next flow
 * trigger a second later.
 */
#include "slot/reels/slot_reel_control_turns.h"

#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_manager.h"

void SlotReelControl_Test::ReadFields(engine::Fields& fields) {
  fields.Read("slotGameFlow", slotGameFlow);
  fields.Read("wheelsList", wheelsList);
  fields.Read("reelStartTimeList", reelStartTimeList);
  fields.Read("reelStopTimeList", reelStopTimeList);
  fields.Read("reelSpeedScaleList", reelSpeedScaleList);
  fields.Read("_gameOrderIndex", _gameOrderIndex);
  fields.Read("callGameObjContent", callGameObjContent);
}

float SlotReelControl_Test::_reelCount() const {
  const SlotGameConfig* c = SlotUtility::CurrentSlotConfig();
  return c ? c->Cell_Reel.y : 0;
}
float SlotReelControl_Test::_cellCount() const {
  const SlotGameConfig* c = SlotUtility::CurrentSlotConfig();
  return c ? c->Cell_Reel.x : 0;
}

void SlotReelControl_Test::Start() {
  click_ = TriggerManager::Connect(TriggerIDCollection::SlotGameManager::ClickSpin,
                                   TriggerCallBack::Bind(this, &SlotReelControl_Test::ClickSpin), {});
  stop_ = TriggerManager::Connect(TriggerIDCollection::SlotGameManager::StopSpin,
                                  TriggerCallBack::Bind(this, &SlotReelControl_Test::StopSpin), {});
  result_ = TriggerManager::Connect(TriggerIDCollection::SlotReelController::ShowResult,
                                    TriggerCallBack::Bind(this, &SlotReelControl_Test::ShowResult), {});
  // Reels built by the reel set's builder are taken when none are listed.
  if (wheelsList.empty() && SlotReelManager::instance) wheelsList = SlotReelManager::instance->_reelList;
  // The reels are initialised here (nothing else does in the test scene): with the reel set's
  // settings, else each reel's own values.
  const std::vector<ReelLayoutData> settings =
      SlotReelManager::instance ? SlotReelManager::instance->_reelSetting : std::vector<ReelLayoutData>{};
  for (size_t i = 0; i < wheelsList.size(); ++i) {
    if (!wheelsList[i]) continue;
    // The flag has to be up before Init, which gets a default ReelLayoutData here. With five reels
    // and three settings this applies to reels 3 and 4.
    if (i >= settings.size()) wheelsList[i]->_useCustomReelData = true;
    wheelsList[i]->Init(i < settings.size() ? settings[i] : ReelLayoutData{}, static_cast<int32_t>(i),
                        i + 1 == wheelsList.size());
  }
}

void SlotReelControl_Test::OnDestroy() {
  click_ = {};
  stop_ = {};
  result_ = {};
}

void SlotReelControl_Test::InitCallGame() {
  if (_callGameHandler) return;
  const SlotIconFrameConfig* config =
      SlotReelManager::instance ? &SlotReelManager::instance->_layout.FrameConfig : nullptr;
  _callGameHandler = std::make_unique<CallGameHandler>(
      _gameOrderIndex, callGameObjContent ? &callGameObjContent->transform() : nullptr, config);
}

void SlotReelControl_Test::SetFlow(const std::string& trigger) {
  if (slotGameFlow) slotGameFlow->SetTrigger(trigger);
}

// The trigger is taken by value because the routine outlives the caller's string. The last
// argument has no effect.
engine::Routine SlotReelControl_Test::Later(float seconds, std::string trigger, bool /*unscaled*/) {
  co_await engine::WaitForSeconds{seconds};
  SetFlow(trigger);
}

void SlotReelControl_Test::ClickSpin(const std::string&, const engine::Boxed&) {
  Spin();
  // At engine time scale 2 the wait below is 0.5 seconds; a scale of 0 counts as 1, which avoids
  // dividing by zero.
  const float scale = engine::Time::timeScale > 0 ? engine::Time::timeScale : 1;
  StartCoroutine(Later(1.f / scale, "Stop", false));
}

void SlotReelControl_Test::Spin() { StartCoroutine(StartReels()); }

engine::Routine SlotReelControl_Test::StartReels() {
  for (size_t i = 0; i < wheelsList.size(); ++i) {
    co_await engine::WaitForSeconds{i < reelStartTimeList.size() ? reelStartTimeList[i] : 0.f};
    if (wheelsList[i]) wheelsList[i]->Rolling();
  }
}

void SlotReelControl_Test::StopSpin(const std::string&, const engine::Boxed&) { StopSpinForTurns(); }

// With a = 3 and five reels, reels 0 to 2 land at 4 turns. Reel 3 speeds up at 2*3-1 = 5 turns and
// reel 4 at 5+2 = 7, and both land at 8. An index above the reel count gives every reel the plain
// landing.
void SlotReelControl_Test::StopSpinForTurns() {
  const int32_t a = _startCallGameReelIndex;
  disReelindex = a;
  for (size_t i = 0; i < wheelsList.size(); ++i) {
    const int32_t idx = static_cast<int32_t>(i);
    if (a <= static_cast<int32_t>(_reelCount()) && idx >= a) {
      const float v = i < reelSpeedScaleList.size() ? reelSpeedScaleList[i] : 1.f;
      StartCoroutine(StopAfterTurns(wheelsList[i], 8, v));
      StartCoroutine(TrailAfterTurns(wheelsList[i], 2 * a - 1 + 2 * (idx - a), v));
    } else {
      StartCoroutine(StopAfterTurns(wheelsList[i], 4, 1));
    }
  }
}

// The turns compared are the reel's own counter, not turns since this call. The handle is tested
// again after the wait because the reel may be destroyed meanwhile.
engine::Routine SlotReelControl_Test::StopAfterTurns(engine::Handle<SlotReel> reel, int32_t turns, float factor) {
  if (!reel) co_return;
  reel->GetTargetImageGroup();
  while (reel && reel->GetTurns() < turns) co_await engine::NextFrame{};
  if (!reel) co_return;
  reel->RollStop();
  reel->_tempSpeed = reel->_speed / (factor != 0 ? factor : 1);
}

// The cue goes out as the routine starts, before the wait. The factor multiplies the speed, 170 to
// 340 for factor 2, whereas the landing divides by it.
engine::Routine SlotReelControl_Test::TrailAfterTurns(engine::Handle<SlotReel> reel, int32_t turns, float factor) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_012, TriggerType::Trigger);
  while (reel && reel->GetTurns() < turns) co_await engine::NextFrame{};
  if (reel) reel->_tempSpeed = reel->_speed * factor;
}

void SlotReelControl_Test::ShowResult(const std::string&, const engine::Boxed&) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData));
  StartCoroutine(Later(1, "ShowResult", false));
}

// The buttons only set flow triggers; the reels themselves react to the ClickSpin and StopSpin
// triggers connected in Start.
void SlotReelControl_Test::OnPressSpin() { SetFlow("Spin"); }
void SlotReelControl_Test::OnPressStop() { SetFlow("Stop"); }
