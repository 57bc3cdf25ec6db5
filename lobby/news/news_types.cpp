/*
 * Registers the banner carousel and the news panel by name, together with the input and paging
 * types that their scenes rely on.
 */
#include "lobby/news/news_types.h"

#include "engine/registry.h"
#include "framework/ui/input_relays.h"
#include "framework/ui/paging.h"
#include "lobby/news/ui_item_scroll.h"
#include "lobby/news/ui_lobby_news.h"

void RegisterNewsTypes() {
  // The news panel's scenes are built from the drag relay, the drag recogniser and the flip view.
  RegisterInputRelayTypes();
  RegisterPagingTypes();
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // These operations can be started by name, without a C++ caller: GetServer repeats the advert
  // request, and TestItemMark builds pages with no server reply at all.
  components.Register<UIItemScroll>("UIItemScroll")
      .Op("GetServer", &UIItemScroll::GetServer)
      .Op("DoAutoScroll", &UIItemScroll::DoAutoScroll)
      .Op("TestItemMark", &UIItemScroll::TestItemMark);
  // Unlike the carousel, this entry also passes a second type name, StackableUIBase.
  components.Register<UILobbyNews>("UILobbyNews", "StackableUIBase")
      .Op("AddIndex", &UILobbyNews::AddIndex)
      .Op("MinusIndex", &UILobbyNews::MinusIndex)
      .Op("LoadPanelSprite", &UILobbyNews::LoadPanelSprite)
      .Op("OnClickADEvent", &UILobbyNews::OnClickADEvent);
}
