#include "lobby/lobby_types.h"

#include "engine/registry.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/vip/vip_level_up.h"

void RegisterLobbyBasics() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<UIScrollMsg>("UIScrollMsg")
      .Op("ANIM_SetBackgroundOn", &UIScrollMsg::ANIM_SetBackgroundOn)
      .Op("ANIM_SetBackgroundOff", &UIScrollMsg::ANIM_SetBackgroundOff);
  components.Register<VIPLevelUp>("VIPLevelUp")
      .Op("SetThisInstance", &VIPLevelUp::SetThisInstance)
      .Op("CloseAllItems", &VIPLevelUp::CloseAllItems);
  components.Register<LevelUpSwitcher>("LevelUpSwitcher")
      .Op("SwitchToOverlay", &LevelUpSwitcher::SwitchToOverlay)
      .Op("SwitchToCamera", &LevelUpSwitcher::SwitchToCamera);
}
