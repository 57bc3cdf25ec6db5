#include "lobby/hub/lobby_config_loader.h"

#include <memory>

void LobbyConfigLoader::Awake() {
  Zolv::Varemo::Utility::UITabColorConfig::SetInstance(
      std::make_shared<Zolv::Varemo::Utility::UITabColorConfig>(_tabColorConfig));
}

void LobbyConfigLoader::ReadFields(engine::Fields& fields) { fields.Read("_tabColorConfig", _tabColorConfig); }
