/*
 * Turns configured records into broadcasts and broadcasts into listener calls. A listener connects
 * in Awake and disconnects in OnDestroy, and SetFinished can fire further records, which lets
 * effects be chained.
 */
#include "framework/events/trigger_listener.h"

bool GameTrigger::ContainEventID(const std::string& eventID) const {
  for (const GameTriggerData& record : Triggers)
    if (record.EventId == eventID) return true;
  return false;
}

void DebugGameTrigger::Update() {
  if (!Send) return;
  // Cleared first, so a callback that sets Send again gets another broadcast on the next Update.
  Send = false;
  TriggerManager::Broadcast(Triggers, engine::Boxed{});
}

void TriggerListener::OnTrigger(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {}

void TriggerListener::UnTrigger(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {}

void TriggerListener::Awake() {
  if (EventId.empty()) return;
  binding_ = TriggerManager::Connect(EventId, TriggerCallBack::Bind(this, &TriggerListener::OnTrigger),
                                     TriggerCallBack::Bind(this, &TriggerListener::UnTrigger));
}

void TriggerListener::OnDestroy() { binding_.Reset(); }

void TriggerListener::SetFinished(bool bfinish) {
  if (!IsFinished && bfinish) {
    // Set before broadcasting so that a nested SetFinished(true) does not fire again. Starting
    // from false, the calls true, true, false, true broadcast on the first and fourth.
    IsFinished = true;
    TriggerManager::Broadcast(FinishTriggers, engine::Boxed{});
    return;
  }
  IsFinished = bfinish;
}
