#include "slot/slot_types.h"

#include "engine/registry.h"
#include "slot/engine/components/collect_treasure_control.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/flow_state_helpers.h"
#include "slot/reels/reel_types.h"

void RegisterSlotBasics() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<SlotProcessManagerComponent>("SlotProcessManager");
  components.Register<TimedProcessLayout>("TimedProcessLayout");
  components.Register<CollectTreasureControl>("CollectTreasureControl")
      .Op("ResetLevel", &CollectTreasureControl::ResetLevel);
  RegisterSlotReelTypes();

  engine::BehaviourRegistry& behaviours = engine::BehaviourRegistry::Instance();
  behaviours.Register<SlotResetStateHelper>("SlotResetStateHelper");
  behaviours.Register<SlotProcessHelper>("SlotProcessHelper");
}
