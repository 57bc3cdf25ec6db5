/*
 * Enters the rank row and the three rank panels in the component registry, each under a string
 * name with the methods that can be called on it by name.
 */
#include "lobby/rank/rank_types.h"

#include "engine/registry.h"
#include "lobby/rank/ui_lobby_rank.h"

void RegisterRankTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<UIRankObject>("UIRankObject")
      .Op("OpenPanel", &UIRankObject::OpenPanel)
      .Op("SettingColorMode", &UIRankObject::SettingColorMode);
  // This panel and the v2 one name StackableUIBase as their base; the row and the v3 panel are
  // registered without one.
  components.Register<UILobbyRank>("UILobbyRank", "StackableUIBase")
      .Op("CreateRankData_By_Server", &UILobbyRank::CreateRankData_By_Server)
      .Op("OnClickCollectButton", &UILobbyRank::OnClickCollectButton)
      .Op("SwitchPanel", &UILobbyRank::SwitchPanel);
  components.Register<UILobbyRank_v2>("UILobbyRank_v2", "StackableUIBase")
      .Op("SwitchPanel", &UILobbyRank_v2::SwitchPanel);
  components.Register<UILobbyRank_v3>("UILobbyRank_v3")
      .Op("CreateRankData_By_Server", &UILobbyRank_v3::CreateRankData_By_Server)
      .Op("CloseOtherPlayerInfo", &UILobbyRank_v3::CloseOtherPlayerInfo)
      .Op("testRefresh", &UILobbyRank_v3::testRefresh);
}
