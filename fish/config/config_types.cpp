#include "fish/config/config_types.h"

#include "engine/registry.h"
#include "fish/config/game_setting.h"

void RegisterFishConfigTypes() {
  engine::ComponentRegistry::Instance()
      .Register<GameSetting>("GameSetting")
      .Op("UpdateRuntimeGameText", &GameSetting::UpdateRuntimeGameText);
}
