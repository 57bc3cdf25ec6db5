// Reading the trigger records and components from scene data.
#include <optional>
#include <string_view>

#include "engine/fields.h"
#include "framework/events/event_catalogue.h"
#include "framework/events/trigger_listener.h"

// Matching is exact and case-sensitive: "UnTrigger" parses, while "Untrigger" gives nullopt.
std::optional<::TriggerType> engine::EnumNames<::TriggerType>::Parse(std::string_view name) {
  if (name == "Disable") return ::TriggerType::Disable;
  if (name == "Enable") return ::TriggerType::Enable;
  if (name == "Trigger") return ::TriggerType::Trigger;
  if (name == "UnTrigger") return ::TriggerType::UnTrigger;
  return std::nullopt;
}

void GameTriggerData::ReadFields(engine::Fields& fields) {
  fields.Read("EventId", EventId);
  // Must follow the read above, since it checks the ID just loaded.
  event_catalogue::CheckSceneId(EventId);
  fields.Read("TriggerType", TriggerType);
  fields.Read("Parameter", Parameter);
  fields.Read("TriggerGameObjects", TriggerGameObjects);
}

// Send is loaded too, so scene data can preset it and make a DebugGameTrigger fire on its first
// Update.
void GameTrigger::ReadFields(engine::Fields& fields) {
  fields.Read("Triggers", Triggers);
  fields.Read("Send", Send);
}

// IsFinished is not read here, so loading leaves it as it was.
void TriggerListener::ReadFields(engine::Fields& fields) {
  fields.Read("EventId", EventId);
  event_catalogue::CheckSceneId(EventId);
  fields.Read("FinishTriggers", FinishTriggers);
}
