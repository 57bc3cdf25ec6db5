/*
 * Fills the component and behaviour registries with the slot engine's types and hands the slot
 * event IDs to the event catalogue. Each entry ties a string to a C++ type, and Op adds a method
 * that can be called by name. Reel, session, UI and theme types come in through their own
 * registration functions, called from here, so one call covers them too. It has to run before data
 * that uses these names is loaded.
 */
#include "slot/slot_types.h"

#include "engine/registry.h"
#include "framework/events/event_catalogue.h"
#include "slot/engine/components/base_free_game_layout.h"
#include "slot/engine/components/collect_treasure_control.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/components/slot_game_setting.h"
#include "slot/engine/flow_state_helpers.h"
#include "slot/reels/reel_types.h"
#include "slot/session/session_types.h"
#include "slot/slot_events.h"
#include "slot/themes/collect/feature_types.h"
#include "slot/themes/theme_types.h"
#include "slot/ui/ui_types.h"

void RegisterSlotBasics() {
  event_catalogue::Register(slot_events::kAll);
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // The registered name and the C++ type differ here: data says SlotProcessManager, while the
  // class behind it is SlotProcessManagerComponent.
  components.Register<SlotProcessManagerComponent>("SlotProcessManager");
  components.Register<TimedProcessLayout>("TimedProcessLayout");
  components.Register<CollectTreasureControl>("CollectTreasureControl")
      .Op("ResetLevel", &CollectTreasureControl::ResetLevel);
  components.Register<SlotGameSetting>("SlotGameSetting");
  RegisterSlotReelTypes();
  RegisterSlotSessionTypes();
  RegisterSlotUiTypes();
  components.Register<SlotGameManager>("SlotGameManager")
      .Op("AddBetMoneyIndex", &SlotGameManager::AddBetMoneyIndex)
      .Op("MinusBetMoneyIndex", &SlotGameManager::MinusBetMoneyIndex);
  components.Register<BaseFreeGameLayoutObject>("BaseFreeGameLayoutObject")
      .Op("StartFreeGame", &BaseFreeGameLayoutObject::StartFreeGame);
  RegisterSlotThemeTypes();
  RegisterSlotThemeFeatureTypes();

  engine::BehaviourRegistry& behaviours = engine::BehaviourRegistry::Instance();
  behaviours.Register<SlotResetStateHelper>("SlotResetStateHelper");
  behaviours.Register<SlotProcessHelper>("SlotProcessHelper");
  behaviours.Register<SlotFreeGameStartHelper>("SlotFreeGameStartHelper");
}
