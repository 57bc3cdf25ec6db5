/*
 * Plays the collection of pinned cells as a queue worked off one cell at a time. CollectPinningObj
 * fills pinningObjList and stores the glow template and the final action, then CheckPinningObj
 * either starts the CollectGoldMoney coroutine for the front entry or runs the action when the
 * queue is empty. The coroutine removes its entry and calls CheckPinningObj again, so the two
 * methods drive each other until nothing is left.
 */
#include "slot/themes/mine/slot_pinning_obj_collect.h"

#include <utility>

#include "engine/animator.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace {

// Returns a reference to the static pointer, so Awake and OnDestroy can assign it as well as read
// it.
SlotPinningObjCollect*& SharedInstance() {
  static SlotPinningObjCollect* instance = nullptr;
  return instance;
}

}  // namespace

SlotPinningObjCollect* SlotPinningObjCollect::Instance() { return SharedInstance(); }

void SlotPinningObjCollect::ReadFields(engine::Fields& fields) {
  fields.Read("targetTrans", targetTrans);
  fields.Read("flyObjContent", flyObjContent);
  fields.Read("emission_LightObj", emission_LightObj);
  fields.Read("emission_LightObj2", emission_LightObj2);
  fields.Read("speed", speed);
}

// The first collector to wake keeps the slot; a later one leaves it unchanged.
void SlotPinningObjCollect::Awake() {
  if (!SharedInstance()) SharedInstance() = this;
}

void SlotPinningObjCollect::OnDestroy() {
  // The shared instance never outlives its scene.
  if (SharedInstance() == this) SharedInstance() = nullptr;
}

void SlotPinningObjCollect::CollectPinningObj(const std::map<int32_t, engine::Handle<engine::GameObject>>& pinned,
                                              int32_t maxReelIndex, engine::TemplateRef getLightObj,
                                              std::function<void()> action,
                                              const std::map<int32_t, engine::Decimal>& values) {
  // Counting indexes instead of walking the map drops keys outside the range and skips missing or
  // empty handles. With maxReelIndex 15 and pins at 3, 7 and 20, cells 3 and 7 are queued in that
  // order.
  for (int32_t index = 0; index < maxReelIndex; ++index) {
    auto it = pinned.find(index);
    if (it == pinned.end() || !it->second) continue;
    engine::GameObject* cell = it->second.Get();
    std::string amount;
    // The exact value wins over the shown text. With neither, the amount stays an empty string and
    // the cell is still queued.
    if (auto value = values.find(index); value != values.end()) amount = value->second.ToString();
    else if (auto* text = cell->GetComponentInChildren<engine::ui::Text>(true)) amount = text->VisibleText();
    pinningObjList.push_back({engine::Handle<engine::GameObject>(cell), std::move(amount)});
    if (auto* animator = cell->GetComponentInChildren<engine::Animator>(true)) animator->SetTrigger("LoopWin");
  }
  getLightObj_ = std::move(getLightObj);
  action_ = std::move(action);
  CheckPinningObj();
}

void SlotPinningObjCollect::CheckPinningObj() {
  if (pinningObjList.empty()) {
    // The action is moved out and the member cleared before the call, so an action that starts
    // another collection can store a new action_ without it being wiped afterwards.
    std::function<void()> done = std::move(action_);
    action_ = nullptr;
    if (done) done();
    return;
  }
  StartCoroutine(CollectGoldMoney());
}

engine::Routine SlotPinningObjCollect::CollectGoldMoney() {
  // A copy, not a reference: the vector may change during the waits below, which would leave a
  // reference dangling.
  Queued front = pinningObjList.front();
  engine::GameObject* cell = front.cell.Get();
  engine::GameObject* glow = nullptr;
  if (cell && getLightObj_) glow = engine::Instantiate(getLightObj_, &cell->transform(), false);
  engine::Handle<engine::GameObject> glowHandle(glow);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::CollectSFX, TriggerType::Trigger);
  co_await engine::WaitForSeconds{0.6f};
  if (glowHandle) engine::Destroy(glowHandle.Get());
  // The light starts at the amount and flies to the target in `speed` seconds.
  engine::Handle<engine::GameObject> light;
  // Fetched again from the handle, since the cell may have been destroyed during the 0.6 second
  // wait.
  cell = front.cell.Get();
  if (emission_LightObj) {
    engine::Transform* from = nullptr;
    if (cell) {
      auto* text = cell->GetComponentInChildren<engine::ui::Text>(true);
      from = text ? &text->gameObject().transform() : &cell->transform();
    }
    light = engine::Handle<engine::GameObject>(engine::Instantiate(emission_LightObj, from, false));
    if (light && flyObjContent) light->transform().SetParent(&flyObjContent->transform(), true);
  }
  if (light && targetTrans) {
    const float distance = engine::Vec3::Distance(light->transform().Position(), targetTrans->transform().Position());
    // Speed is a duration, so the pace is distance over seconds: 400 units at 0.4 gives 1000 units
    // per second, or 16 units in a 0.016 second frame. With zero or less, the pace equals the
    // distance and the flight takes about one second.
    const float pace = speed > 0 ? distance / speed : distance;
    // Both handles are tested on every pass because either object can disappear between frames.
    while (light && targetTrans && light->transform().Position() != targetTrans->transform().Position()) {
      light->transform().SetPosition(engine::Vec3::MoveTowards(
          light->transform().Position(), targetTrans->transform().Position(), pace * engine::Time::deltaTime));
      co_await engine::NextFrame{};
    }
  }
  if (light) engine::Destroy(light.Get());
  engine::Handle<engine::GameObject> burst;
  if (emission_LightObj2 && targetTrans)
    burst =
        engine::Handle<engine::GameObject>(engine::Instantiate(emission_LightObj2, &targetTrans->transform(), false));
  // The amount is sent once the flight is over, and also when there was no light or target to fly
  // with.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, front.amount);
  // The entry stays at the front until its amount has been sent; the check covers a list emptied
  // during the waits.
  if (!pinningObjList.empty()) pinningObjList.erase(pinningObjList.begin());
  co_await engine::WaitForSeconds{1};
  if (burst) engine::Destroy(burst.Get());
  // Reached after the one second pause, for the last cell too. At the default speed a cell takes
  // about 0.6 + 0.4 + 1 = 2 seconds, so three cells delay the action by about 6.
  CheckPinningObj();
}
