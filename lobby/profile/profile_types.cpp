/*
 * Makes the profile panel and the player strip known to the component registry, each with the
 * methods that can be reached by name.
 */
#include "lobby/profile/profile_types.h"

#include "engine/registry.h"
#include "lobby/profile/ui_lobby_main.h"
#include "lobby/profile/ui_player_info.h"

void RegisterProfileTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // The second string names the base type. Operations are registered under the strings given here,
  // so renaming a method must leave its string as it is.
  components.Register<UILobbyMain>("UILobbyMain", "StackableUIBase")
      .Op("UpdatePlayerDataUI", &UILobbyMain::UpdatePlayerDataUI)
      .Op("OnClickEditProfile", &UILobbyMain::OnClickEditProfile)
      .Op("OnClickEditProfileName", &UILobbyMain::OnClickEditProfileName)
      .Op("OnClickSave", &UILobbyMain::OnClickSave)
      .Op("OnChlickCloseEditTips", &UILobbyMain::OnChlickCloseEditTips)
      .Op("OnClickConfirmEdit", &UILobbyMain::OnClickConfirmEdit)
      .Op("OnIconSelected", &UILobbyMain::OnIconSelected)
      .Op("UpdateWordsCount", &UILobbyMain::UpdateWordsCount)
      .Op("OnStartEditDesc", &UILobbyMain::OnStartEditDesc)
      .Op("OnStopEditDesc", &UILobbyMain::OnStopEditDesc)
      .Op("OnCheckEditedDesc", &UILobbyMain::OnCheckEditedDesc)
      .Op("OnPressButtonShop", &UILobbyMain::OnPressButtonShop)
      .Op("OnPressButtonVip", &UILobbyMain::OnPressButtonVip);
  // Registered without a base name, unlike the panel above, and with its own shop operation.
  components.Register<UIPlayerInfo>("UIPlayerInfo")
      .Op("OnPressBuy", &UIPlayerInfo::OnPressBuy)
      .Op("OnPressButtonShop", &UIPlayerInfo::OnPressButtonShop);
}
