#include "lobby/hub/lobby_config_loader.h"

#include <memory>

void LobbyConfigLoader::Awake() {
  Zolv::Varemo::Utility::UITabColorConfig::SetInstance(
      std::make_shared<Zolv::Varemo::Utility::UITabColorConfig>(_tabColorConfig));
  if (SlotLayerSink) SlotLayerSink(_slotLayerConfig);
}

void SlotLayerSettings::ReadFields(engine::Fields& fields) {
  fields.Read("SpacingValue", SpacingValue);
  fields.Read("LayerCountPerReel", LayerCountPerReel);
}

void LobbyConfigLoader::ReadFields(engine::Fields& fields) {
  fields.Read("_tabColorConfig", _tabColorConfig);
  fields.Read("_slotLayerConfig", _slotLayerConfig);
}
