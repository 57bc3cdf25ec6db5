/*
 * Ties the two component classes to the names they carry in the component registry and adds seven
 * argument-free GameSetting methods as named operations.
 */
#include "fish/config/config_types.h"

#include "engine/registry.h"
#include "fish/config/game_setting.h"

void RegisterFishConfigTypes() {
  engine::ComponentRegistry::Instance()
      .Register<GameSetting>("GameSetting")
      .Op("UpdateRuntimeGameText", &GameSetting::UpdateRuntimeGameText)
      .Op("SetPathList", &GameSetting::SetPathList)
      .Op("SetFishPrefab", &GameSetting::SetFishPrefab)
      .Op("SetFishGroup", &GameSetting::SetFishGroup)
      .Op("SetFishPrefab_Custom", &GameSetting::SetFishPrefab_Custom)
      .Op("ClearFishPrefabDic", &GameSetting::ClearFishPrefabDic)
      .Op("ClearSetFishGroupDic", &GameSetting::ClearSetFishGroupDic);
  // The registered name is shorter than the class name, VertexPathComponent.
  engine::ComponentRegistry::Instance().Register<VertexPathComponent>("VertexPath");
}
