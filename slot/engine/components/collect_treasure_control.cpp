/*
 * Turns collection events from the trigger bus into animator triggers. Start binds the callback
 * and OnDestroy unbinds it; in between, each event raises a counter that starts again at 0 with
 * every level-up.
 */
#include "slot/engine/components/collect_treasure_control.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_manager.h"
#include "slot/slot_events.h"

namespace {
constexpr const char* kCollectTreasure = slot_events::kCollectTreasure;
}

void CollectTreasureControl::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("countForLevelUP", countForLevelUP);
  fields.Read("upTriggerName", upTriggerName);
  fields.Read("resetTriggerName", resetTriggerName);
}

void CollectTreasureControl::Start() {
  bound_ = true;
  TriggerManager::Bind(kCollectTreasure, TriggerCallBack::Bind(this, &CollectTreasureControl::CollectTreasure), {});
}

void CollectTreasureControl::OnDestroy() {
  // Start may never have run, and then there is no binding to remove.
  if (!bound_) return;
  bound_ = false;
  // Must name the same event, object and method as the Bind in Start, since no connection is kept.
  TriggerManager::UnBind(kCollectTreasure, TriggerCallBack::Bind(this, &CollectTreasureControl::CollectTreasure), {});
}

engine::Animator* CollectTreasureControl::Target() {
  if (animator) return animator.Get();
  return gameObject().GetComponent<engine::Animator>();
}

void CollectTreasureControl::CollectTreasure(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {
  ++currentCount;
  // With countForLevelUP 3, the first two collections return here and the third sets the trigger.
  if (countForLevelUP <= 0 || currentCount < countForLevelUP) return;
  // Cleared before the animator is looked up, so a level-up without an animator still uses up its
  // collections.
  currentCount = 0;
  if (engine::Animator* target = Target()) target->SetTrigger(upTriggerName);
  else engine::log::Warning("CollectTreasureControl on {}: no animator", gameObject().Name());
}

void CollectTreasureControl::ResetLevel() {
  // Only the animator is reset; collections counted towards the next level stay.
  if (engine::Animator* target = Target()) target->SetTrigger(resetTriggerName);
}
