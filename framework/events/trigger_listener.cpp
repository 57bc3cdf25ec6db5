#include "framework/events/trigger_listener.h"

bool GameTrigger::ContainEventID(const std::string& eventID) const {
  for (const GameTriggerData& record : Triggers)
    if (record.EventId == eventID) return true;
  return false;
}

void DebugGameTrigger::Update() {
  if (!Send) return;
  Send = false;
  TriggerManager::Broadcast(Triggers, engine::Boxed{});
}

void TriggerListener::OnTrigger(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {}

void TriggerListener::UnTrigger(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {}

void TriggerListener::Awake() {
  if (EventId.empty()) return;
  bound_id_ = EventId;
  bound_ = true;
  TriggerManager::Bind(bound_id_, TriggerCallBack::Bind(this, &TriggerListener::OnTrigger),
                       TriggerCallBack::Bind(this, &TriggerListener::UnTrigger));
}

void TriggerListener::OnDestroy() {
  if (!bound_) return;
  bound_ = false;
  TriggerManager::UnBind(bound_id_, TriggerCallBack::Bind(this, &TriggerListener::OnTrigger),
                         TriggerCallBack::Bind(this, &TriggerListener::UnTrigger));
}

void TriggerListener::SetFinished(bool bfinish) {
  if (!IsFinished && bfinish) {
    IsFinished = true;
    TriggerManager::Broadcast(FinishTriggers, engine::Boxed{});
    return;
  }
  IsFinished = bfinish;
}
