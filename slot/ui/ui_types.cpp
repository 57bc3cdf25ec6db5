/*
 * Ties component names to their C++ classes in the one shared registry, with some methods bound by
 * name as well.
 */
#include "slot/ui/ui_types.h"

#include "engine/registry.h"
#include "slot/ui/slot_ag_game.h"
#include "slot/ui/slot_game_ui.h"

void RegisterSlotUiTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // Scene data knows the class by this string, so it must stay the same even if the class is
  // renamed.
  components.Register<SlotGameUI>("SlotGameUI")
      .Op("OnPressSpin", &SlotGameUI::OnPressSpin)
      .Op("OnLongPressSpin", &SlotGameUI::OnLongPressSpin)
      .Op("OnPressStop", &SlotGameUI::OnPressStop)
      .Op("SettlementFishish", &SlotGameUI::SettlementFishish)
      .Op("OnPressTreasure", &SlotGameUI::OnPressTreasure);
  components.Register<PanelNoMoneyCtrl>("PanelNoMoneyCtrl");
  components.Register<SlotAGGame>("SlotAGGame").Op("AutoFreeSpin", &SlotAGGame::AutoFreeSpin);
}
