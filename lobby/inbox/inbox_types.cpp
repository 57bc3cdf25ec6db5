/*
 * Makes the mailbox and gift components known to the engine's component registry under string
 * names, each with named operations that point at member functions. The names are plain strings,
 * so renaming a C++ member does not change the name it is registered under.
 */
#include "lobby/inbox/inbox_types.h"

#include "engine/registry.h"
#include "lobby/inbox/gift_panels.h"
#include "lobby/inbox/ui_lobby_inbox.h"

void RegisterInboxTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // Init, SetType and OnCollectReply have no operation here because the panel calls them on the
  // row directly.
  components.Register<UIInboxItem>("UIInboxItem", "LoopScrollRectBaseItem")
      .Op("OnClick", &UIInboxItem::OnClick)
      .Op("OnCollectClick", &UIInboxItem::OnCollectClick)
      .Op("OnSendClick", &UIInboxItem::OnSendClick)
      .Op("OnRequestClick", &UIInboxItem::OnRequestClick)
      .Op("OnCancelClick", &UIInboxItem::OnCancelClick)
      .Op("OnBottomGiftClick", &UIInboxItem::OnBottomGiftClick);
  components.Register<UILobbyInboxCollectPanel>("UILobbyInboxCollectPanel")
      .Op("CollectAll", &UILobbyInboxCollectPanel::CollectAll);
  // OnBottomButtonClick and ButtonBottomOnClick are separate operations: the first acts on the
  // Collect, Send and Request tabs, the second opens the search on Send and otherwise just logs.
  components.Register<UILobbyInbox>("UILobbyInbox", "StackableUIBase")
      .Op("OnBottomButtonClick", &UILobbyInbox::OnBottomButtonClick)
      .Op("ButtonBottomOnClick", &UILobbyInbox::ButtonBottomOnClick)
      .Op("ButtonSendSearchID", &UILobbyInbox::ButtonSendSearchID)
      .Op("ButtonSendSearchIDForGift", &UILobbyInbox::ButtonSendSearchIDForGift)
      .Op("CloseSearchPanel", &UILobbyInbox::CloseSearchPanel);
  components.Register<UIGiftPanel>("UIGiftPanel").Op("SendGift", &UIGiftPanel::SendGift);
  components.Register<OtherPlayerInfoPanel>("OtherPlayerInfoPanel")
      .Op("OpenSendPanel", &OtherPlayerInfoPanel::OpenSendPanel)
      .Op("SendInvite", &OtherPlayerInfoPanel::SendInvite)
      .Op("TestOpen", &OtherPlayerInfoPanel::TestOpen)
      .Op("OnClickSend", &OtherPlayerInfoPanel::OnClickSend)
      .Op("OnClickAdd", &OtherPlayerInfoPanel::OnClickAdd);
  components.Register<UILobbyInboxGiftPanel>("UILobbyInboxGiftPanel")
      .Op("AddListeners", &UILobbyInboxGiftPanel::AddListeners)
      .Op("RemoveListeners", &UILobbyInboxGiftPanel::RemoveListeners)
      .Op("ExchangeButtonPos", &UILobbyInboxGiftPanel::ExchangeButtonPos)
      .Op("OpenMessageBoxCheck", &UILobbyInboxGiftPanel::OpenMessageBoxCheck);
}
