/*
 * Ties the names used in scene data to the components of the themes' special features, and exposes
 * through Op the methods that data may call on them by name. RegisterSlotBasics calls it after the
 * common theme types. A new feature component needs an entry here before a scene can name it.
 */
#include "slot/themes/collect/feature_types.h"

#include "engine/registry.h"
#include "slot/themes/collect/slot_collect.h"
#include "slot/themes/collect/slot_fly_treasure.h"
#include "slot/themes/egypt/egypt_bonus_layouts.h"
#include "slot/themes/fafafa/fa_jackpot.h"
#include "slot/themes/jtw/jtw_bonus_game.h"
#include "slot/themes/jtw/stack_option.h"
#include "slot/themes/pirates/pirates_gold_reels.h"
#include "slot/themes/sherlock/sherlock_bonus_game.h"
#include "slot/themes/xmas/xmas_bonus_game.h"

void RegisterSlotThemeFeatureTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // Only concrete controllers get an entry; their shared bases, SlotCollectBase and
  // SlotCashReelCollect, are left out because they serve only as parents.
  components.Register<SlotDragonCollectController>("SlotDragonCollectController");
  components.Register<JTWCollectController>("JTWCollectController");
  components.Register<SlotMineCollectController>("SlotMineCollectController");
  components.Register<EgyptCollectController>("EgyptCollectController");
  components.Register<SlotJackCollectController>("SlotJackCollectController");
  components.Register<SlotPiratesCollectController>("SlotPiratesCollectController");
  components.Register<SherlockBonusGameProcessLayout>("SherlockBonusGameProcessLayout")
      .Op("SetImage", &SherlockBonusGameProcessLayout::SetImage)
      .Op("OpenBG", &SherlockBonusGameProcessLayout::OpenBG)
      .Op("CloseMask", &SherlockBonusGameProcessLayout::CloseMask);
  components.Register<SherlockBGItem>("SherlockBGItem").Op("OnClick", &SherlockBGItem::OnClick);
  components.Register<SherlockBGBottomIcon>("SherlockBGBottomIcon");
  components.Register<FaJacketPotProcessLayout>("FaJacketPotProcessLayout");
  components.Register<StackOption>("StackOption");
  components.Register<StackOptionManager>("StackOptionManager");
  components.Register<JTWBonusGameProcessLayout>("JTWBonusGameProcessLayout")
      .Op("OnResultShowed", &JTWBonusGameProcessLayout::OnResultShowed);
  components.Register<XmasBonusGameProcessLayout>("XmasBonusGameProcessLayout");
  // The strings are what the data refers to, so their spelling must stay as it is, odd or not,
  // even if the class or method is renamed in C++.
  components.Register<XmasBounsGameBall>("XmasBounsGameBall").Op("ClickBall", &XmasBounsGameBall::ClickBall);
  components.Register<SlotFlyTreasure>("SlotFlyTreasure", "FlyObject");
  components.Register<EgyptBonusGameProcessLayout>("EgyptBonusGameProcessLayout");
  components.Register<EgyptJacketPotProcessLayout>("EgyptJacketPotProcessLayout");
}
