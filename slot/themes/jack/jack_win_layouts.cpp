/*
 * Plays two one-shot effects in the result chain: one sets an animator trigger, the other
 * broadcasts an event. Neither reads the bet result. Both wait 3 seconds, release the feature mode
 * and then call the continuation.
 */
#include "slot/themes/jack/jack_win_layouts.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_manager.h"
#include "slot/slot_events.h"
#include "slot/themes/common/theme_support.h"

void JackScatterWinGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("_animator", _animator);
  fields.Read("_triggerID", _triggerID);
}

void JackScatterWinGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                              std::function<void()> onFinish) {
  themes::FeatureLog("Jack ScatterWin Effect");
  if (engine::Animator* effect = _animator.Get(); effect && !_triggerID.empty()) effect->SetTrigger(_triggerID);
  // The wait starts whether or not a trigger was set, so a template without an animator still
  // continues the chain. The mode is released before the continuation runs.
  themes::Later(*this, 3, [this, done = std::move(onFinish)] {
    themes::ReleaseFeatureMode(GameType());
    if (done) done();
  });
}

void JackWinGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                       std::function<void()> onFinish) {
  engine::log::Info(">>> Call scene effect");
  TriggerManager::Broadcast(slot_events::kSlotJackSceneEffect, TriggerType::Trigger);
  themes::Later(*this, 3, [this, done = std::move(onFinish)] {
    themes::ReleaseFeatureMode(GameType());
    if (done) done();
  });
}
