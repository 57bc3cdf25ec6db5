/*
 * Hands two settings blocks read from scene data to the rest of the process on Awake: the tab
 * colours as a shared instance, the layer settings through a seam.
 */
#include "lobby/hub/lobby_config_loader.h"

#include <memory>

#include "framework/utility/seam.h"

void LobbyConfigLoader::Awake() {
  // Publishes a copy, so later changes to this component's field do not reach it.
  Zolv::Varemo::Utility::UITabColorConfig::SetInstance(
      std::make_shared<Zolv::Varemo::Utility::UITabColorConfig>(_tabColorConfig));
  if (SlotLayerTaker* taker = seam::Get<SlotLayerTaker>()) taker->TakeSlotLayers(_slotLayerConfig);
}

void SlotLayerSettings::ReadFields(engine::Fields& fields) {
  fields.Read("SpacingValue", SpacingValue);
  fields.Read("LayerCountPerReel", LayerCountPerReel);
}

void LobbyConfigLoader::ReadFields(engine::Fields& fields) {
  fields.Read("_tabColorConfig", _tabColorConfig);
  fields.Read("_slotLayerConfig", _slotLayerConfig);
}
