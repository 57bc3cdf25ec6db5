/*
 * Loads the designer's news pages from serialized fields and carries out the click action of a
 * banner or news page. The action arrives as a plain number with a text parameter, and
 * LobbyAdvertAction::Run turns it into a shop opening, a bus broadcast or a log line.
 */
#include "lobby/news/lobby_event_data.h"

#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/ui_fields.h"
#include "lobby/hub/ui_lobby.h"

void LobbyEventUILayoutData::ReadFields(engine::Fields& fields) {
  fields.Read("TabTitle", TabTitle);
  ReadSpriteField(fields, "EventImage", EventImage);
  fields.Read("Action", Action);
  fields.Read("ActionParam", ActionParam);
}

void LobbyEventUIData::ReadFields(engine::Fields& fields) { fields.Read("LayoutDatas", LayoutDatas); }

void LobbyAdvertAction::Run(int32_t action, const std::string& param) {
  switch (action) {
    case Shop: {
      auto data = std::make_shared<LobbyShopUIData>();
      data->Page = ShopOpenPage::Coin;
      // Page is set before this call because the open data is moved into it and the local pointer
      // is empty afterwards.
      StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(SceneName::LobbyShop), std::move(data), {},
                                                          /*isPreload=*/true, /*isTopLayer=*/false);
      break;
    }
    case Game:
      // The parameter travels as the text it came in; nothing here checks that it names an
      // existing game, so that is left to the listeners.
      TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::OnStartGame, TriggerType::Trigger, param);
      engine::log::Info(">>> 跳轉遊戲ID： {}", param);
      break;
    case Activity: engine::log::Info(">>> 跳轉活動"); break;
    default: break;
  }
}
