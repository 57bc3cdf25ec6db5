#include "fish/bonus/bonus_types.h"

#include "engine/registry.h"
#include "fish/bonus/extra_bonus_game.h"
#include "fish/bonus/fg_sign_fly.h"
#include "fish/bonus/lottery.h"
#include "fish/bonus/turntable.h"
#include "fish/camera/table_camera.h"
#include "fish/history/history_types.h"
#include "fish/icons/fish_icon.h"

void RegisterFishBonusTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<ExtraBonusGame>("ExtraBonusGame");
  components.Register<FGSignFly>("FGSignFly");
  components.Register<Turntable>("Turntable");
  components.Register<Lottery>("Lottery");
  RegisterFishHistoryTypes();
  RegisterFishIconTypes();
  RegisterFishCameraTypes();
}
