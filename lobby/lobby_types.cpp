#include "lobby/lobby_types.h"

#include "engine/registry.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/flow_services.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/service_links.h"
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

  namespace flow = Zolv::Varemo::GameFlow;
  // The restart path empties the marquee.
  flow::FlowServices::Instance().clearMarqueeList = [] { UIScrollMsg::ClearMarqueeList(); };
  // The way into a game points VIP level-ups at the right popup.
  flow::BootServices& boot = flow::BootServices::Instance();
  boot.switchLevelUpToOverlay = [] {
    if (LevelUpSwitcher* switcher = LevelUpSwitcher::Instance()) switcher->SwitchToOverlay();
  };
  boot.switchLevelUpToCamera = [] {
    if (LevelUpSwitcher* switcher = LevelUpSwitcher::Instance()) switcher->SwitchToCamera();
  };

  InstallLobbyServiceLinks();
}
