/*
 * Enters component types in the engine's shared ComponentRegistry, pairing a string name with each
 * C++ class. Some entries also chain Op calls, which attach a second string to a member function
 * so that a method can be looked up by name. The types come from the mine, jack and zeus themes,
 * and one call to the function registers them together.
 */
#include "slot/themes/mine/mine_types.h"

#include "engine/registry.h"
#include "slot/themes/jack/jack_bonus_game.h"
#include "slot/themes/jack/jack_scatter_game.h"
#include "slot/themes/mine/mine_any_game.h"
#include "slot/themes/mine/mine_bonus_game.h"
#include "slot/themes/mine/slot_pinning_obj_collect.h"
#include "slot/themes/zeus/zeus_bonus_game.h"

// The strings are keys independent of the C++ identifiers. After renaming a class or method in
// code, keep its string unchanged, because scene data and templates refer to the type by that
// text.
void RegisterMineThemeTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<SlotPinningObjCollect>("SlotPinningObjCollect");
  // Register returns an object that takes the Op calls, so an Op belongs to the type named at the
  // head of its chain.
  components.Register<MineAnyGameProcessLayout>("MineAnyGameProcessLayout")
      .Op("StopFreeSpin", &MineAnyGameProcessLayout::StopFreeSpin)
      .Op("StartFreeGame", &MineAnyGameProcessLayout::StartFreeGame);
  components.Register<JackScatterGameProcessLayout>("JackScatterGameProcessLayout")
      .Op("StopFreeSpin", &JackScatterGameProcessLayout::StopFreeSpin)
      .Op("StartFreeGame", &JackScatterGameProcessLayout::StartFreeGame);
  components.Register<SlotMineBounsDiamond>("SlotMineBounsDiamond");
  components.Register<SlotMineBonusPlayer>("SlotMineBonusPlayer");
  components.Register<MineBonusGameProcessLayout>("MineBonusGameProcessLayout")
      .Op("StartMovePlayer", &MineBonusGameProcessLayout::StartMovePlayer)
      .Op("SelectTimer", &MineBonusGameProcessLayout::SelectTimer);
  components.Register<TigerLionBonusGameProcessLayout>("TigerLionBonusGameProcessLayout")
      .Op("StartMovePlayer", &TigerLionBonusGameProcessLayout::StartMovePlayer)
      .Op("SelectTimer", &TigerLionBonusGameProcessLayout::SelectTimer);
  components.Register<ZeusBonusGameProcessLayout>("ZeusBonusGameProcessLayout")
      .Op("StopFreeSpin", &ZeusBonusGameProcessLayout::StopFreeSpin);
  components.Register<SlotJackBGPathConotroller>("SlotJackBGPathConotroller");
  components.Register<SlotJackBonusPlayer>("SlotJackBonusPlayer");
  components.Register<JackBonusGameProcessLayout>("JackBonusGameProcessLayout")
      .Op("ShwoChangeScenePanel", &JackBonusGameProcessLayout::ShwoChangeScenePanel);
}
