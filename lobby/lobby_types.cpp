/*
 * Enters the lobby's hub components in the engine's registry under text names, ties operation
 * names to their member functions, and then runs the registration functions of the lobby's other
 * areas. The lobby's event IDs go to the event catalogue first, before the component types. One
 * call to RegisterLobbyBasics therefore also covers profile, settings, news, rewards, inbox and
 * rank.
 */
#include "lobby/lobby_types.h"

#include "engine/registry.h"
#include "framework/events/event_catalogue.h"
#include "lobby/hub/game_select.h"
#include "lobby/hub/lobby_config_loader.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/inbox/inbox_types.h"
#include "lobby/lobby_events.h"
#include "lobby/news/news_types.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/profile/profile_types.h"
#include "lobby/rank/rank_types.h"
#include "lobby/rewards/reward_types.h"
#include "lobby/settings/settings_types.h"
#include "lobby/vip/vip_level_up.h"

void RegisterLobbyBasics() {
  // Has to happen before a lobby scene loads, because an ID in scene data that no catalogue knows
  // is reported at load. Only IDs listed in kAll arrive here, so a new constant must be added to
  // that array too.
  event_catalogue::Register(lobby_events::kAll);
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // The string and the member pointer of an Op are independent: renaming the C++ method leaves the
  // registered name as it was, and changing the string breaks whatever looks the operation up by
  // its old name.
  components.Register<UIScrollMsg>("UIScrollMsg")
      .Op("ANIM_SetBackgroundOn", &UIScrollMsg::ANIM_SetBackgroundOn)
      .Op("ANIM_SetBackgroundOff", &UIScrollMsg::ANIM_SetBackgroundOff);
  components.Register<VIPLevelUp>("VIPLevelUp")
      .Op("SetThisInstance", &VIPLevelUp::SetThisInstance)
      .Op("CloseAllItems", &VIPLevelUp::CloseAllItems)
      .Op("OnClickButton", &VIPLevelUp::OnClickButton);
  components.Register<LevelUpSwitcher>("LevelUpSwitcher")
      .Op("SwitchToOverlay", &LevelUpSwitcher::SwitchToOverlay)
      .Op("SwitchToCamera", &LevelUpSwitcher::SwitchToCamera);
  components.Register<UILobby>("UILobby")
      .Op("OnPressButtonInbox", &UILobby::OnPressButtonInbox)
      .Op("OnPressButtonNews", &UILobby::OnPressButtonNews)
      .Op("OnPressButtonRank", &UILobby::OnPressButtonRank)
      .Op("OnPressButtonChat", &UILobby::OnPressButtonChat)
      .Op("OnPressButtonVip", &UILobby::OnPressButtonVip)
      .Op("OnPressButtonMain", &UILobby::OnPressButtonMain)
      .Op("OnPressTreasure", &UILobby::OnPressTreasure)
      .Op("OnPressActivity", &UILobby::OnPressActivity)
      .Op("OnPressButtonShop", &UILobby::OnPressButtonShop)
      .Op("OnGameScrollValueChange", &UILobby::OnGameScrollValueChange)
      .Op("PlayIconAnimation", &UILobby::PlayIconAnimation);
  // Registered without operations, so nothing can be invoked on it by name through this entry.
  components.Register<LobbyConfigLoader>("LobbyConfigLoader");
  components.Register<GameSelect>("GameSelect")
      .Op("OnPressDownloadButton", &GameSelect::OnPressDownloadButton)
      .Op("OnPressStartButton", &GameSelect::OnPressStartButton);
  components.Register<UICoinSelect>("UICoinSelect")
      .Op("OnPressGold", &UICoinSelect::OnPressGold)
      .Op("OnPressSilver", &UICoinSelect::OnPressSilver)
      .Op("OnPressCheck", &UICoinSelect::OnPressCheck)
      .Op("OnClickShop", &UICoinSelect::OnClickShop)
      .Op("OnClickChoose", &UICoinSelect::OnClickChoose);
  // Each area registers its own types. A new component of one of these areas belongs in that
  // area's function, not in the list above.
  RegisterProfileTypes();
  RegisterSettingsTypes();
  RegisterNewsTypes();
  RegisterRewardTypes();
  RegisterInboxTypes();
  RegisterRankTypes();
}
