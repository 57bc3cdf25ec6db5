/*
 * Binds the reel component classes to string names in the engine's shared component registry and
 * attaches named operations, which point at member functions, to some of them.
 * RegisterSlotReelTypes is the one entry point; operations are chained onto the Register call of
 * their type, so a type and its operations stand in one statement.
 */
#include "slot/reels/reel_types.h"

#include "engine/registry.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_control_turns.h"
#include "slot/reels/slot_reel_manager.h"

void RegisterSlotReelTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<SlotReel>("SlotReel").Op("Rolling", &SlotReel::Rolling).Op("RollStop", &SlotReel::RollStop);
  components.Register<SlotReelItem>("SlotReelItem");
  components.Register<SlotReelManager>("SlotReelManager")
      .Op("UpdateGroupToDefault", &SlotReelManager::UpdateGroupToDefault);
  // Operation names are plain strings, so renaming a method leaves its registered name as it was
  // until the string changes too.
  components.Register<SlotReelControl>("SlotReelControl")
      .Op("Spin", &SlotReelControl::Spin)
      .Op("ResetWhell", &SlotReelControl::ResetWhell)
      .Op("ShowResult", &SlotReelControl::ShowResult)
      .Op("ShowAwardEffect", &SlotReelControl::ShowAwardEffect)
      .Op("AddAwardObjList", &SlotReelControl::AddAwardObjList)
      .Op("PinningObjects", &SlotReelControl::PinningObjects);
  components.Register<SlotReelControl_Test>("SlotReelControl_Test")
      .Op("OnPressSpin", &SlotReelControl_Test::OnPressSpin)
      .Op("OnPressStop", &SlotReelControl_Test::OnPressStop);
  components.Register<SlotLineManager>("SlotLineManager").Op("CloseLine", &SlotLineManager::CloseLine);
  components.Register<PaylineRenderer>("PaylineRenderer");
}
