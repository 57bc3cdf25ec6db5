/*
 * Ties the reward features' component types to the names they are looked up by. Each entry gives a
 * type its name, for the panels also the name of their base, and the methods that can be called by
 * name as ops. The names are plain strings, so renaming a class or method in C++ leaves them as
 * they are.
 */
#include "lobby/rewards/reward_types.h"

#include "engine/registry.h"
#include "framework/ui/number_widgets.h"
#include "lobby/chat/ui_lobby_chat.h"
#include "lobby/rewards/floating_coin.h"
#include "lobby/rewards/free_coin_ui.h"
#include "lobby/rewards/login_gift_opener.h"
#include "lobby/rewards/ui_lobby_login_gift.h"
#include "lobby/shop/ui_lobby_shop.h"
#include "lobby/vip/ui_lobby_vip.h"
#include "lobby/vip/vip_level_up.h"

void RegisterRewardTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // The rolling numbers of the popups and panels (the widget library's number types).
  if (components.Find("TextScrollNumber") == nullptr) RegisterNumberWidgetTypes();
  components.Register<FloatingCoin>("FloatingCoin").Op("Play", &FloatingCoin::Play);
  // No ops: callers reach the service through its static functions.
  components.Register<FloatingCoinSystem>("FloatingCoinSystem");
  components.Register<UILevelUp>("UILevelUp");
  components.Register<UIVipObject>("UIVipObject");
  // The second string names the base type, which is not registered in this function.
  components.Register<UILobbyVip_v2>("UILobbyVip_v2", "StackableUIBase").Op("InitVIPList", &UILobbyVip_v2::InitVIPList);
  components.Register<UILobbyVip>("UILobbyVip", "StackableUIBase").Op("ToolsTest", &UILobbyVip::ToolsTest);
  components.Register<UIShopItem>("UIShopItem").Op("BuyFunction", &UIShopItem::BuyFunction);
  // The cast picks the Collect that takes no arguments; a bare method pointer would be ambiguous
  // between overloads.
  components.Register<UIShopCollectBonus>("UIShopCollectBonus")
      .Op("Collect", static_cast<void (UIShopCollectBonus::*)()>(&UIShopCollectBonus::Collect));
  components.Register<UILobbyShop>("UILobbyShop", "StackableUIBase")
      .Op("GetFreeCoin", &UILobbyShop::GetFreeCoin)
      .Op("checkItemMark", &UILobbyShop::checkItemMark)
      .Op("ArrowButton", &UILobbyShop::ArrowButton)
      .Op("SetStapm", &UILobbyShop::SetStapm)
      .Op("GetServerData", &UILobbyShop::GetServerData);
  // SetCoinFlying takes a bool, unlike the other ops here. Setting it makes OnClick ignore presses
  // and holds Refresh on the coin face.
  components.Register<FreeCoinUI>("FreeCoinUI")
      .Op("GetServer_FreeCoinInfo", &FreeCoinUI::GetServer_FreeCoinInfo)
      .Op("OnClick", &FreeCoinUI::OnClick)
      .Op("OnClickByWheel", &FreeCoinUI::OnClickByWheel)
      .Op("Spin", &FreeCoinUI::Spin)
      .Op("SetCoinFlying", &FreeCoinUI::SetCoinFlying);
  // Needs no op, since its work is done in Start.
  components.Register<LoginGiftOpener>("LoginGiftOpener");
  // Init also runs from Awake; calling it again deals new slice values and a new landing, which
  // PlayWheel then uses.
  components.Register<UILobbyLoginGift>("UILobbyLoginGift", "StackableUIBase")
      .Op("Init", &UILobbyLoginGift::Init)
      .Op("CallCoin", &UILobbyLoginGift::CallCoin)
      .Op("PlayWheel", &UILobbyLoginGift::PlayWheel);
  components.Register<NameItemToggle>("NameItemToggle");
  components.Register<ChatMessageObj>("ChatMessageObj");
  // The two chat panels have separate names and different ops, so one cannot stand in for the
  // other.
  components.Register<UILobbyChat_v2>("UILobbyChat_v2", "StackableUIBase")
      .Op("SendMessage", &UILobbyChat_v2::SendMessage)
      .Op("ResettingFocusObject", &UILobbyChat_v2::ResettingFocusObject);
  components.Register<UILobbyChat>("UILobbyChat", "StackableUIBase")
      .Op("ClickButtonSend", &UILobbyChat::ClickButtonSend)
      .Op("ClickButtonGift", &UILobbyChat::ClickButtonGift);
}
