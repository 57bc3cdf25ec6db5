#include "slot/themes/collect/feature_types.h"

#include "engine/registry.h"
#include "slot/themes/collect/slot_collect.h"
#include "slot/themes/collect/slot_fly_treasure.h"
#include "slot/themes/egypt/egypt_bonus_layouts.h"
#include "slot/themes/pirates/pirates_gold_reels.h"

void RegisterSlotThemeFeatureTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<SlotDragonCollectController>("SlotDragonCollectController");
  components.Register<JTWCollectController>("JTWCollectController");
  components.Register<SlotMineCollectController>("SlotMineCollectController");
  components.Register<EgyptCollectController>("EgyptCollectController");
  components.Register<SlotJackCollectController>("SlotJackCollectController");
  components.Register<SlotPiratesCollectController>("SlotPiratesCollectController");
  components.Register<SlotFlyTreasure>("SlotFlyTreasure", "FlyObject");
  components.Register<EgyptBonusGameProcessLayout>("EgyptBonusGameProcessLayout");
  components.Register<EgyptJacketPotProcessLayout>("EgyptJacketPotProcessLayout");
}
