/*
 * Runs the mailbox panel: a tab change goes through SwitchPanel to UpdateItems, which returns the
 * pooled rows and builds new ones from the list of the shown tab. The lists live in the open data,
 * filled by the opener, by the friend list replies and by the history replies, while rows are just
 * views of them. Collecting, answering requests, searching players and fetching history each pass
 * MailboxRequestGate first, and their reply handlers free the gate before anything else. Events on
 * the TriggerManager open and close the search panel and open the gift panel.
 */
#include "lobby/inbox/ui_lobby_inbox.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/helpers/player_socket_helper.h"

using inbox::Mailbox;
using inbox::PlayerHelper;
using inbox::RefreshPlayerInfo;
using inbox::Show;
using inbox::WorldOf;

void UILobbyInbox::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_tabs", _tabs);
  fields.Read("_collect_Send_Record_RequestPanel", _collect_Send_Record_RequestPanel);
  fields.Read("_giftPanel", _giftPanel);
  fields.Read("_normalParentRoot", _normalParentRoot);
  fields.Read("_giftParentRoot", _giftParentRoot);
  fields.Read("_collectEmptyTextObj", _collectEmptyTextObj);
  fields.Read("_bgImage", _bgImage);
  fields.Read("_innerBgImage", _innerBgImage);
  fields.Read("_bgNormal", _bgNormal);
  fields.Read("_bgGift", _bgGift);
  fields.Read("_bottomButtonObj", _bottomButtonObj);
  fields.Read("_bottomButtonSwitch", _bottomButtonSwitch);
  fields.Read("_bottomDot", _bottomDot);
  fields.Read("_giftSendPanel", _giftSendPanel);
  fields.Read("_searchIDPanel", _searchIDPanel);
  fields.Read("_giftSearchIDInput", _giftSearchIDInput);
  fields.Read("_searchIDInput", _searchIDInput);
  fields.Read("_itemPool", _itemPool);
  fields.Read("_collectPanel", _collectPanel);
}

void UILobbyInbox::Awake() {
  for (size_t i = 0; i < _tabs.size(); ++i) {
    engine::ui::Toggle* t = _tabs[i].Get();
    if (t == nullptr) continue;
    // The listener holds a handle instead of the raw pointer, so a toggle that fires after the
    // panel is gone finds null and does nothing.
    engine::Handle<UILobbyInbox> self(this);
    t->onValueChanged.AddListener([self, i](const nlohmann::json& on) {
      // A toggle also reports being switched off; reacting to the on value alone gives one
      // SwitchPanel for a change from one tab to another. The toggle's index is the TabType value,
      // so the order of _tabs must match the enum.
      if (UILobbyInbox* p = self.Get(); p && on.is_boolean() && on.get<bool>()) p->SwitchPanel(static_cast<TabType>(i));
    });
  }
  _bus.push_back(
      TriggerManager::Connect(inbox::kOnGiftSendSuccess, TriggerCallBack::Bind(this, &UILobbyInbox::OnGiftSent), {}));
  _bus.push_back(TriggerManager::Connect(inbox::kGiftPanelOpen,
                                         TriggerCallBack::Bind(this, &UILobbyInbox::OpenGiftSendPanel), {}));
  // Search is the one event here with two callbacks: Trigger shows the panel, and UnTrigger, sent
  // by CloseSearchPanel, hides it.
  _bus.push_back(TriggerManager::Connect(inbox::kSearchPanelOpen,
                                         TriggerCallBack::Bind(this, &UILobbyInbox::OpenSearchIDPanel),
                                         TriggerCallBack::Bind(this, &UILobbyInbox::CloseSearchIDPanel)));
}

// Clearing both flags makes the record tabs ask the server again after the panel was hidden,
// instead of showing lists from the last time.
void UILobbyInbox::OnEnable() {
  _isSendHistoryGet = false;
  _isReceiveHistoryGet = false;
}

void UILobbyInbox::OnDestroy() {
  for (auto& t : _tabs)
    if (engine::ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
  _bus.clear();
  StackableUIBase::OnDestroy();
}

void UILobbyInbox::OpenUI(std::shared_ptr<StackableInfoBase> data) {
  _currentData = std::dynamic_pointer_cast<LobbyInboxUIData>(data);
  // Null data or data of another type falls back to an empty mailbox on the Collect tab, so the
  // code below can use _currentData without a check.
  if (!_currentData) _currentData = std::make_shared<LobbyInboxUIData>(TabType::Collect);
  StackableUIBase::OpenUI(_currentData);
  SwitchPanel(_currentData->CurrentTab);
  if (UILobbyInboxCollectPanel* c = _collectPanel.Get())
    c->SetCollectCount(static_cast<int32_t>(_currentData->CollectDatas.size()));
  // Comes after _currentData is set, because the friend replies are stored in it.
  InitSendUI();
}

void UILobbyInbox::UpdateUI() {
  auto turnOn = [this](size_t i) {
    if (i < _tabs.size())
      if (engine::ui::Toggle* t = _tabs[i].Get()) t->SetIsOn(true);
  };
  if (_currentData) {
    SwitchPanel(_currentData->CurrentTab);
    turnOn(static_cast<size_t>(_currentData->CurrentTab));
  } else {
    // Without open data, toggle 1 (Send) is turned on and then toggle 0 (Collect), so Collect is
    // the last one selected.
    turnOn(1);
    turnOn(0);
  }
}

// Loads two lists one after the other: the friends (argument 1) and, from the reply to that, the
// recommended players (argument 0). The ID cache is emptied first so that friends from an earlier
// opening do not filter the new recommendations.
void UILobbyInbox::InitSendUI() {
  _friendIDCache.clear();
  if (net::MailboxSocketHelper* mailbox = Mailbox())
    mailbox->Send_GetFriendList(1, net::MailboxSocketHelper::FriendListCallback::Bind(this, &UILobbyInbox::OnFriends));
}

void UILobbyInbox::OnFriends(const std::vector<lbyproto::Player>& players) {
  // The reply can arrive when there is no open data to fill; the second request is then not sent
  // either.
  if (!_currentData) return;
  for (const lbyproto::Player& p : players) {
    _friendIDCache.push_back(p.id());
    _currentData->GiftDatas.push_back(p);
  }
  // Sent from inside the first reply, not beside it, because OnRecommended needs the complete
  // friend IDs to leave out players who are friends already. With friends 5 and 8, a
  // recommendation of 5, 7, 8 adds just 7 to SendDatas.
  if (net::MailboxSocketHelper* mailbox = Mailbox())
    mailbox->Send_GetFriendList(0,
                                net::MailboxSocketHelper::FriendListCallback::Bind(this, &UILobbyInbox::OnRecommended));
}

void UILobbyInbox::OnRecommended(const std::vector<lbyproto::Player>& players) {
  if (!_currentData) return;
  for (const lbyproto::Player& p : players)
    if (std::find(_friendIDCache.begin(), _friendIDCache.end(), p.id()) == _friendIDCache.end())
      _currentData->SendDatas.push_back(p);
}

// Makes a tab the current one and redraws the panel around it. The tab is also written to the open
// data, from which UpdateUI restores it. Gift has its own panel, background and row parent; the
// other five tabs share the normal ones.
void UILobbyInbox::SwitchPanel(TabType tab) {
  _currentType = tab;
  if (_currentData) _currentData->CurrentTab = tab;
  const bool gift = tab == TabType::Gift;
  Show(_giftPanel, gift);
  Show(_collect_Send_Record_RequestPanel, !gift);
  if (engine::ui::Image* img = _innerBgImage.Get()) img->gameObject().SetActive(!gift);
  Show(_bottomButtonObj, !gift);
  if (engine::ui::Image* img = _bgImage.Get())
    img->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(gift ? _bgGift : _bgNormal));
  if (HintDot* dot = _bottomDot.Get()) {
    // The two record tabs have no hint of their own, so the dot is bound to KeyNone for them.
    int32_t key = HintNodeKey::KeyNone;
    switch (tab) {
      case TabType::Collect: key = HintNodeKey::KeyInboxCollect; break;
      case TabType::Send: key = HintNodeKey::KeyInboxSend; break;
      case TabType::Request: key = HintNodeKey::KeyInboxRequest; break;
      case TabType::Gift: key = HintNodeKey::KeyInboxGift; break;
      default: break;
    }
    dot->SetBindID(key);
  }
  // Must come last: it reads _currentType, and for the record tabs it hides the bottom button that
  // was just shown above.
  UpdateItems();
}

UIInboxItem* UILobbyInbox::TakeRow(engine::GameObject* parent) {
  ObjectReusePool* pool = _itemPool.Get();
  if (pool == nullptr) return nullptr;
  // The parent is set before Spawn because the pool serves both the normal and the gift root;
  // otherwise the row would be spawned with the parent of the previous call.
  pool->SetParentRoot(parent);
  UIInboxItem* row = pool->Spawn<UIInboxItem>();
  // Rows are recorded here so that BackToPool can return them and the collect-all and accept-all
  // requests can read their message IDs.
  if (row) _usingItem.emplace_back(row);
  return row;
}

void UILobbyInbox::BuildRows(const std::vector<lbyproto::Message>& list, engine::GameObject* parent, bool history) {
  for (size_t i = 0; i < list.size(); ++i) {
    UIInboxItem* row = TakeRow(parent);
    // A missing pool or a failed spawn ends the build; rows made so far stay.
    if (row == nullptr) return;
    if (history) row->InitHistory(static_cast<int>(i), list[i], this);
    else row->Init(static_cast<int>(i), list[i], this);
    // Follows Init, since drawing uses the message and index stored there.
    row->SetType(_currentType);
  }
}

void UILobbyInbox::BuildRows(const std::vector<lbyproto::Player>& list, engine::GameObject* parent) {
  for (size_t i = 0; i < list.size(); ++i) {
    UIInboxItem* row = TakeRow(parent);
    if (row == nullptr) return;
    row->Init(static_cast<int>(i), list[i], this);
    row->SetType(_currentType);
  }
}

void UILobbyInbox::UpdateItems() {
  // Old rows go back before the new ones are taken, so the tabs do not pile up on each other and
  // the pool can reuse them at once.
  BackToPool();
  if (StateSwitchObject* looks = _bottomButtonSwitch.Get()) looks->Trigger(static_cast<int>(_currentType));
  Show(_collectEmptyTextObj, false);
  if (!_currentData) return;
  LobbyInboxUIData& d = *_currentData;
  // Times 100, 300, 200 become 300, 200, 100; messages with equal times keep their order because
  // the sort is stable.
  auto byNewest = [](std::vector<lbyproto::Message>& list) {
    std::stable_sort(list.begin(), list.end(), [](const lbyproto::Message& a, const lbyproto::Message& b) {
      return a.createdat() > b.createdat();
    });
  };
  switch (_currentType) {
    case TabType::Collect:
      BuildRows(d.CollectDatas, _normalParentRoot.Get(), false);
      Show(_collectEmptyTextObj, d.CollectDatas.empty());
      break;
    case TabType::Send: BuildRows(d.SendDatas, _normalParentRoot.Get()); break;
    case TabType::Request: BuildRows(d.RequestDatas, _normalParentRoot.Get(), false); break;
    case TabType::Gift: BuildRows(d.GiftDatas, _giftParentRoot.Get()); break;
    case TabType::ReceiveRecord:
    case TabType::SendRecord: {
      Show(_bottomButtonObj, false);
      const bool receive = _currentType == TabType::ReceiveRecord;
      const bool fetched = receive ? _isReceiveHistoryGet : _isSendHistoryGet;
      // First visit: the request goes out and the tab stays without rows. OnHistory sets the flag
      // and calls UpdateItems again, which then skips this block and draws. If the other record
      // tab's request is still waiting, the gate refuses and nothing is sent.
      if (!fetched) {
        net::MailboxSocketHelper* mailbox = Mailbox();
        if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::History, "UILobbyInbox"))
          return;
        // Remembers which list the reply belongs to, as the player may have changed tabs by the
        // time it arrives.
        _historyTab = _currentType;
        auto cb = net::MailboxSocketHelper::GetMessageCallback::Bind(this, &UILobbyInbox::OnHistory);
        if (receive) mailbox->Send_GetMessageReceiveHistory(cb);
        else mailbox->Send_GetMessageSendHistory(cb);
        return;
      }
      std::vector<lbyproto::Message>& list = receive ? d.ReceiveRecordDatas : d.SendRecordDatas;
      if (!receive) byNewest(list);
      BuildRows(list, _normalParentRoot.Get(), true);
      break;
    }
  }
}

void UILobbyInbox::OnHistory(const lbyproto::GetMessageRsp& reply) {
  // Freed before the early return below, so a reply without open data does not keep the History
  // kind blocked.
  MailboxRequestGate::End(MailboxRequestGate::Kind::History);
  if (!_currentData) return;
  const bool receive = _historyTab == TabType::ReceiveRecord;
  (receive ? _isReceiveHistoryGet : _isSendHistoryGet) = true;
  std::vector<lbyproto::Message>& list = receive ? _currentData->ReceiveRecordDatas : _currentData->SendRecordDatas;
  // Replaces the list instead of appending, so a repeated fetch leaves no duplicates.
  list.assign(reply.list().begin(), reply.list().end());
  std::stable_sort(list.begin(), list.end(), [](const lbyproto::Message& a, const lbyproto::Message& b) {
    return a.createdat() > b.createdat();
  });
  // The rows are built only when that tab is still the one shown.
  if (_currentType == _historyTab) UpdateItems();
}

void UILobbyInbox::BackToPool() {
  ObjectReusePool* pool = _itemPool.Get();
  for (auto& h : _usingItem)
    if (UIInboxItem* row = h.Get(); row && pool) pool->Despawn(row);
  _usingItem.clear();
}

// Returns a single row. A row that is not recorded as in use is ignored, so calling this twice for
// the same row despawns it once.
void UILobbyInbox::BackToPool(UIInboxItem* item) {
  if (item == nullptr) return;
  auto it = std::find_if(_usingItem.begin(), _usingItem.end(),
                         [&](const engine::Handle<UIInboxItem>& h) { return h.Get() == item; });
  if (it == _usingItem.end()) return;
  _usingItem.erase(it);
  if (ObjectReusePool* pool = _itemPool.Get()) pool->Despawn(item);
}

// Removes the message from the data only; the row itself is returned separately through
// BackToPool.
void UILobbyInbox::OnCollectItemClick(const lbyproto::Message& message) {
  if (!_currentData) return;
  auto& list = _currentData->CollectDatas;
  auto it = std::find_if(list.begin(), list.end(), [&](const lbyproto::Message& m) { return m.id() == message.id(); });
  if (it != list.end()) list.erase(it);
}

void UILobbyInbox::UpdateCollectUI() { Show(_collectEmptyTextObj, _currentData && _currentData->CollectDatas.empty()); }

void UILobbyInbox::CollectSingleItem(int64_t itemID, UIInboxItem* item) {
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Collect, "UILobbyInbox")) {
    // The row hears about a request that could not start just as it hears about a refusal by the
    // server, so it is not left waiting for a reply.
    if (item) item->OnCollectReply(false);
    return;
  }
  _collectIDs = {itemID};
  // Kept as a handle because the row may be gone when the reply comes; OnCollectOne then skips it
  // but still updates the hint and the history flag.
  _collectingRow = engine::Handle<UIInboxItem>(item);
  mailbox->Send_Collect(_collectIDs,
                        net::MailboxSocketHelper::CollectCallback::Bind(this, &UILobbyInbox::OnCollectOne));
}

void UILobbyInbox::OnCollectOne(const lbyproto::CollectMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Collect);
  UIInboxItem* row = _collectingRow.Get();
  _collectingRow = {};
  if (rsp.rescode() != 0) {
    engine::log::Info(">>> 收件失敗");
    InboxToast("Lobby_SendFail");
    if (row) row->OnCollectReply(false);
    return;
  }
  // The check keeps the hint count from dropping below zero.
  if (HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect) > 0)
    HintNodeSystem::MinusSelfValue(HintNodeKey::KeyInboxCollect);
  // Makes the ReceiveRecord tab fetch its list anew on its next draw instead of showing the one
  // from before this collect.
  _isReceiveHistoryGet = false;
  if (row) row->OnCollectReply(true);
}

// Collects the messages of the rows in use with one request. When there are no rows, another tab
// is shown or the gate refuses, it returns without sending and onDone is not called.
void UILobbyInbox::CollectAll(std::function<void()> onDone) {
  if (_usingItem.empty() || _currentType != TabType::Collect) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Collect, "UILobbyInbox")) return;
  _collectIDs.clear();
  for (auto& h : _usingItem)
    if (UIInboxItem* row = h.Get()) _collectIDs.push_back(row->MessageID());
  _collectAllDone = std::move(onDone);
  mailbox->Send_Collect(_collectIDs,
                        net::MailboxSocketHelper::CollectCallback::Bind(this, &UILobbyInbox::OnCollectAll));
}

void UILobbyInbox::OnCollectAll(const lbyproto::CollectMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Collect);
  // Taken out and cleared before the result is checked, so a failed collect drops the callback and
  // a later one cannot run it again.
  std::function<void()> done = std::move(_collectAllDone);
  _collectAllDone = {};
  if (rsp.rescode() != 0) {
    engine::log::Info(">>> 全部收件失敗 code:{}", rsp.rescode());
    InboxToast("Lobby_SendFail");
    return;
  }
  if (_currentData) _currentData->CollectDatas.clear();
  // The callback is handed to the coin effect, not called here.
  FloatingCoinSystem::RetrieveMoneyOrSkip(true, 200, WorldOf(_bottomButtonObj.Get()), 0.7f, std::move(done), true);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 0);
  BackToPool();
  UpdateCollectUI();
  RefreshPlayerInfo();
  _isReceiveHistoryGet = false;
}

// Accepting requests uses the same Send_Collect call and the same gate kind as collecting rewards,
// so the two cannot wait side by side.
void UILobbyInbox::ApplyAllFriendReq() {
  if (_usingItem.empty() || _currentType != TabType::Request) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Collect, "UILobbyInbox")) return;
  _collectIDs.clear();
  for (auto& h : _usingItem)
    if (UIInboxItem* row = h.Get()) _collectIDs.push_back(row->MessageID());
  mailbox->Send_Collect(_collectIDs, net::MailboxSocketHelper::CollectCallback::Bind(this, &UILobbyInbox::OnApplyAll));
}

void UILobbyInbox::OnApplyAll(const lbyproto::CollectMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Collect);
  if (rsp.rescode() != 0) {
    engine::log::Info(">>> 全部接受失敗 code:{}", rsp.rescode());
    InboxToast("Lobby_SendFail");
    return;
  }
  // One success code covers the whole batch, so the list, the hint and the rows are emptied
  // together.
  if (_currentData) _currentData->RequestDatas.clear();
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, 0);
  BackToPool();
  _isReceiveHistoryGet = false;
}

void UILobbyInbox::OnRequestReply(int64_t msgID) {
  if (!_currentData) return;
  auto& list = _currentData->RequestDatas;
  // Erases by message ID, not by row index, since earlier removals shift the positions.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const lbyproto::Message& m) { return m.id() == msgID; }),
             list.end());
}

void UILobbyInbox::OnBottomButtonClick() {
  switch (_currentType) {
    case TabType::Collect: CollectAll(); break;
    case TabType::Send:
      engine::log::Info(">>> TabType.Send");
      TriggerManager::Broadcast(inbox::kSearchPanelOpen, TriggerType::Trigger);
      break;
    case TabType::Request: ApplyAllFriendReq(); break;
    default: break;
  }
}

void UILobbyInbox::ButtonBottomOnClick() {
  engine::log::Info(">>> TabType.{}", InboxTabName(_currentType));
  if (_currentType == TabType::Send) TriggerManager::Broadcast(inbox::kSearchPanelOpen, TriggerType::Trigger);
}

// Shared start of both searches; onFound decides what happens with the player and must end the
// OtherPlayer gate itself. A null input counts as empty text and gives the same toast.
void UILobbyInbox::SearchPlayer(engine::ui::InputField* input,
                                void (UILobbyInbox::*onFound)(const lbyproto::PlayerOtherRes&)) {
  const std::string text = input ? input->text() : std::string();
  if (text.empty()) {
    InboxToast("Lobby_SearchFieldCantBeEmpty");
    return;
  }
  net::PlayerSocketHelper* player = PlayerHelper();
  if (player == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::OtherPlayer, "UILobbyInbox")) return;
  player->Send_GetOtherPlayerInfo(text, net::PlayerSocketHelper::PlayerOtherCallback::Bind(this, onFound));
}

void UILobbyInbox::ButtonSendSearchID() { SearchPlayer(_searchIDInput.Get(), &UILobbyInbox::OnFriendSearch); }

void UILobbyInbox::OnFriendSearch(const lbyproto::PlayerOtherRes& res) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::OtherPlayer);
  // An empty nickname is taken as no player found.
  if (res.nickname().empty()) {
    InboxToast("Lobby_SearchFail");
    return;
  }
  // Zero or less leads to a friend request; a positive value just picks a toast. The account ID
  // arrives in another form and must be read into an integer first, and a failure there stops
  // before the Push gate is taken.
  if (res.isfrd() <= 0) {
    int64_t id = 0;
    if (!ReadAccountId(res.accountid(), id, "UILobbyInbox")) {
      InboxToast("Lobby_SendFail");
      return;
    }
    net::MailboxSocketHelper* mailbox = Mailbox();
    if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "UILobbyInbox")) return;
    lbyproto::Message m;
    m.set_state(lbyproto::DefaultState);
    m.set_kind(lbyproto::FriendAddRequest);
    m.mutable_to()->set_id(id);
    m.mutable_to()->set_nickname(res.nickname());
    // Calling the mutable accessor marks the content submessage as present even though it stays
    // empty.
    m.mutable_content();
    mailbox->Send_PushMessage(m, net::MailboxSocketHelper::PushMessageCallback::Bind(this, &UILobbyInbox::IsSuccess));
    return;
  }
  InboxToast(FriendSearchToastKey(res.isfrd()));
}

void UILobbyInbox::IsSuccess(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  engine::log::Info("PUSH RESCODE:{}", rsp.rescode());
  InboxToast(FriendRequestToastKey(rsp.rescode()));
}

void UILobbyInbox::ButtonSendSearchIDForGift() { SearchPlayer(_giftSearchIDInput.Get(), &UILobbyInbox::OnGiftSearch); }

// Builds a Player from the search result, so the gift panel gets the same type as for a friend
// from the list.
void UILobbyInbox::OnGiftSearch(const lbyproto::PlayerOtherRes& res) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::OtherPlayer);
  if (res.nickname().empty()) {
    InboxToast("Lobby_SearchFail");
    return;
  }
  int64_t id = 0;
  if (!ReadAccountId(res.accountid(), id, "UILobbyInbox")) {
    InboxToast("Lobby_SearchFail");
    return;
  }
  auto p = std::make_shared<lbyproto::Player>();
  p->set_id(id);
  p->set_anothername(res.nickname());
  p->set_avatarurl(res.avatar());
  p->mutable_balance()->set_goldcoin(AmountText(res.goldcoin()));
  // The panel is asked to open before the player is broadcast to it.
  TriggerManager::Broadcast(inbox::kGiftPanelOpen, TriggerType::Trigger);
  TriggerManager::Broadcast(inbox::kSendGiftInfo, TriggerType::Trigger, "", p);
}

void UILobbyInbox::OnGiftSendSuccess() { TriggerManager::Broadcast(inbox::kOnGiftSendSuccess, TriggerType::Trigger); }

void UILobbyInbox::OpenGiftSendPanel(const std::string&, const engine::Boxed&) { Show(_giftSendPanel, true); }
void UILobbyInbox::OpenSearchIDPanel(const std::string&, const engine::Boxed&) { Show(_searchIDPanel, true); }
void UILobbyInbox::CloseSearchIDPanel(const std::string&, const engine::Boxed&) { Show(_searchIDPanel, false); }

// Goes through the event instead of hiding the panel directly, so other listeners of
// kSearchPanelOpen learn of the closing too.
void UILobbyInbox::CloseSearchPanel() { TriggerManager::Broadcast(inbox::kSearchPanelOpen, TriggerType::UnTrigger); }
