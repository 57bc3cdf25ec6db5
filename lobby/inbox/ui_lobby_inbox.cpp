#include "lobby/inbox/ui_lobby_inbox.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/decimal.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "lobby/profile/ui_player_info.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

constexpr std::string_view kOnGiftSendSuccess = "OnGiftSendSuccess";
constexpr std::string_view kGiftPanelOpen = "GiftPanelOpen";
constexpr std::string_view kSearchPanelOpen = "OnSearchIDPanelOpen";
constexpr std::string_view kSendGiftInfo = "SendGiftInfo";
constexpr std::string_view kOnItemCollect = "UIInbox_OnItemCollect";

net::MailboxSocketHelper* Mailbox() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->MailboxHelper.Get() : nullptr;
}

net::PlayerSocketHelper* PlayerHelper() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->PlayerInfoHelper.Get() : nullptr;
}

// Asks for the own record again; the reply redraws the player strip.
void RefreshPlayerInfo() {
  if (net::PlayerSocketHelper* player = PlayerHelper())
    player->Send_GetPlayerInfo(net::PlayerSocketHelper::PlayerMeCallback::From([](const lbyproto::PlayerMeRes& me) {
      UIPlayerInfo::UpdateUIPlayerInfo(std::make_shared<lbyproto::PlayerMeRes>(me));
    }));
}

engine::Vec2 WorldOf(engine::GameObject* o) {
  if (o == nullptr) return {};
  const engine::Vec3 p = o->transform().Position();
  return {p.x, p.y};
}

void SetText(const engine::Handle<engine::ui::Text>& t, const std::string& v) {
  if (engine::ui::Text* text = t.Get()) text->SetText(v);
}

void Show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

struct GateState {
  bool pending = false;
  double since = 0;
};
std::array<GateState, 4> gGates;

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

InboxCoinIcon InboxCoinIconFor(const std::string& giftType) {
  std::string lower = giftType;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == InboxCollectGiftType::Gold) return InboxCoinIcon::Gold;
  if (lower == InboxCollectGiftType::Silver) return InboxCoinIcon::Silver;
  return InboxCoinIcon::None;
}

std::string FriendRequestToastKey(uint32_t resCode) {
  if (resCode == 0) return "Lobby_SendRequestSuccess";
  if (resCode == 5) return "Lobby_RequestSendAlready";
  return "Lobby_SendFail";
}

std::string FriendSearchToastKey(int32_t isFrd) {
  if (isFrd == 2) return "Lobby_FriendAlready";
  if (isFrd == 1) return "Lobby_RequestSendAlready";
  return "";
}

std::string InboxDateText(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return "";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

bool ReadAccountId(const std::string& text, int64_t& out, const char* where) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end) {
    engine::log::Warning("[{}] the account ID \"{}\" is not a number: nothing is sent", where, text);
    return false;
  }
  out = v;
  return true;
}

std::string InboxText(const std::string& key) {
  Language* language = Language::Instance();
  return language ? language->GetText(key) : key;
}

std::string FillArgs(std::string pattern, const std::string& a0, const std::string& a1) {
  auto replace = [&](const std::string& what, const std::string& with) {
    for (size_t at = pattern.find(what); at != std::string::npos; at = pattern.find(what, at + with.size()))
      pattern.replace(at, what.size(), with);
  };
  replace("{0}", a0);
  replace("{1}", a1);
  return pattern;
}

std::string AmountText(double value) { return engine::Decimal::FromDouble(value).Normalized().ToString(); }

void InboxToast(const std::string& key) {
  if (!key.empty()) KvetCore::HintSystem::Hint(KvetCore::HintType::Float, InboxText(key));
}

bool MailboxRequestGate::TryBegin(Kind kind, const char* who) {
  GateState& g = gGates[static_cast<size_t>(kind)];
  const double now = engine::Time::realtimeSinceStartup;
  if (g.pending && now - g.since < kStaleSeconds) {
    engine::log::Info("[{}] a request of this kind is still waiting for its reply: this one is not sent", who);
    return false;
  }
  g.pending = true;
  g.since = now;
  return true;
}

void MailboxRequestGate::End(Kind kind) { gGates[static_cast<size_t>(kind)].pending = false; }
bool MailboxRequestGate::Pending(Kind kind) {
  const GateState& g = gGates[static_cast<size_t>(kind)];
  return g.pending && engine::Time::realtimeSinceStartup - g.since < kStaleSeconds;
}
void MailboxRequestGate::Reset() { gGates = {}; }

// ---- UIInboxItem ---------------------------------------------------------------------------

void UIInboxItem::ReadFields(engine::Fields& fields) {
  fields.Read("_coinImage", _coinImage);
  fields.Read("_goldSprite", _goldSprite);
  fields.Read("_silverSprite", _silverSprite);
  fields.Read("_buttonSpriteCollect", _buttonSpriteCollect);
  fields.Read("_buttonSpriteSend", _buttonSpriteSend);
  fields.Read("_buttonSpriteGift", _buttonSpriteGift);
  fields.Read("_buttonSpriteDefine", _buttonSpriteDefine);
  fields.Read("_buttonCollect", _buttonCollect);
  fields.Read("_buttonRight", _buttonRight);
  fields.Read("_buttonCancel", _buttonCancel);
  fields.Read("_buttonBottom", _buttonBottom);
  fields.Read("_buttonRightImg", _buttonRightImg);
  fields.Read("_collectItems", _collectItems);
  fields.Read("_requestItems", _requestItems);
  fields.Read("_giftItems", _giftItems);
  fields.Read("_recordItems", _recordItems);
  fields.Read("_textName", _textName);
  fields.Read("_textId", _textId);
  fields.Read("_textCollectMoneyAmount", _textCollectMoneyAmount);
  fields.Read("_textCollectDate", _textCollectDate);
  fields.Read("_textGiftMoney", _textGiftMoney);
  fields.Read("_giveMoney", _giveMoney);
  fields.Read("_giveDate", _giveDate);
  fields.Read("_textVips", _textVips);
  fields.Read("_playerIconLefts", _playerIconLefts);
}

void UIInboxItem::Awake() {
  if (engine::ui::Button* b = _buttonCancel.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UIInboxItem::OnCancelClick));
}

void UIInboxItem::Init(int index, const lbyproto::Message& data, UILobbyInbox* parent) {
  _ID = index;
  _msgData = data;
  _friendData.Clear();
  _parent = engine::Handle<UILobbyInbox>(parent);
}

void UIInboxItem::Init(int index, const lbyproto::Player& friendData, UILobbyInbox* parent) {
  _ID = index;
  _friendData = friendData;
  _msgData.Clear();
  _parent = engine::Handle<UILobbyInbox>(parent);
}

void UIInboxItem::SetType(TabType type) {
  _currentType = type;
  _requestSent = false;
  if (engine::ui::Button* b = _buttonCollect.Get()) b->SetInteractable(true);
  if (engine::ui::Button* b = _buttonRight.Get()) b->SetInteractable(true);
  UpadateUI();
  UpdateButtonListeners();
}

void UIInboxItem::SetVIPLevel(const std::string& origin) {
  const int32_t level = PlayerAccountData::FormatVIPToInt(origin);
  for (auto& h : _textVips) {
    if (engine::ui::Text* t = h.Get()) {
      t->SetEnabled(level > 0);
      t->SetText("VIP" + std::to_string(level));
    }
  }
}

void UIInboxItem::Avatars(const std::string& url) {
  for (auto& h : _playerIconLefts) PlayerAccountData::GetAvatar(url, h.Get());
}

void UIInboxItem::ShowGift(const lbyproto::Gift& gift, bool currencyText) {
  const InboxCoinIcon icon = InboxCoinIconFor(gift.type());
  if (engine::ui::Image* img = _coinImage.Get()) {
    img->gameObject().SetActive(icon != InboxCoinIcon::None);
    if (icon != InboxCoinIcon::None)
      img->SetSprite(
          engine::ui::SpriteAtlasLibrary::FindSprite(icon == InboxCoinIcon::Gold ? _goldSprite : _silverSprite));
  }
  if (icon == InboxCoinIcon::None) engine::log::Info("禮物種類未定義:{}", gift.type());
  if (currencyText) {
    std::string text;
    if (icon == InboxCoinIcon::Gold) text = FillArgs(InboxText("Lobby_CoinUnitGold"), gift.amount());
    if (icon == InboxCoinIcon::Silver) text = FillArgs(InboxText("Lobby_CoinUnitSilver"), gift.amount());
    SetText(_giveMoney, text);
  }
}

void UIInboxItem::UpadateUI() {
  Show(_collectItems, _currentType == TabType::Collect);
  Show(_requestItems, _currentType == TabType::Request);
  Show(_giftItems, _currentType == TabType::Gift);
  Show(_recordItems, _currentType == TabType::ReceiveRecord || _currentType == TabType::SendRecord);
  const bool record = _currentType == TabType::ReceiveRecord || _currentType == TabType::SendRecord;
  if (engine::ui::Button* b = _buttonRight.Get()) b->gameObject().SetActive(!record);
  auto rightSprite = [&](const std::string& s) {
    if (engine::ui::Image* img = _buttonRightImg.Get()) img->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(s));
  };
  auto idText = [](const lbyproto::Player& p) { return "UserId:" + std::to_string(p.id()); };
  lbyproto::Gift gift;
  switch (_currentType) {
    case TabType::Collect: {
      rightSprite(_buttonSpriteCollect);
      // Rows are pooled: every field is written for this message, or cleared when it has no
      // value (a reward without a sender shows no name, no ID, no VIP and the default avatar).
      const bool hasFrom = _msgData.has_from();
      const lbyproto::Player& from = _msgData.from();
      SetText(_textName, hasFrom ? from.anothername() : std::string());
      SetText(_textId, hasFrom ? idText(from) : std::string());
      const bool withGift = _msgData.kind() == lbyproto::FriendGift || _msgData.kind() == lbyproto::Reward;
      SetVIPLevel(hasFrom && _msgData.kind() == lbyproto::FriendGift ? from.viplvl() : "0");
      Avatars(hasFrom ? from.avatarurl() : std::string());
      if (!withGift) {
        if (engine::ui::Image* img = _coinImage.Get()) img->gameObject().SetActive(false);
        SetText(_textCollectMoneyAmount, std::string());
        SetText(_textCollectDate, std::string());
        break;
      }
      gift.ParseFromString(_msgData.content().value());
      ShowGift(gift, false);
      SetText(_textCollectMoneyAmount, FillArgs(InboxText("Lobby_InboxCollectItemMoney"), gift.amount()));
      SetText(_textCollectDate, InboxDateText(_msgData.createdat()));
      break;
    }
    case TabType::Send:
    case TabType::Gift:
      rightSprite(_currentType == TabType::Send ? _buttonSpriteSend : _buttonSpriteGift);
      SetText(_textName, _friendData.anothername());
      SetText(_textId, idText(_friendData));
      SetVIPLevel(_friendData.viplvl());
      Avatars(_friendData.avatarurl());
      // A player without a balance clears the amount: a pooled row would show another
      // player's coins.
      if (_currentType == TabType::Gift)
        SetText(_textGiftMoney, _friendData.has_balance() ? _friendData.balance().goldcoin() : std::string());
      break;
    case TabType::Request:
      rightSprite(_buttonSpriteDefine);
      SetText(_textName, _msgData.from().anothername());
      SetText(_textId, idText(_msgData.from()));
      SetVIPLevel(_msgData.from().viplvl());
      Avatars(_msgData.from().avatarurl());
      break;
    case TabType::ReceiveRecord:
    case TabType::SendRecord: {
      const bool received = _currentType == TabType::ReceiveRecord;
      const lbyproto::Player& who = received ? _msgData.from() : _msgData.to();
      SetText(_textName, who.anothername());
      SetText(_textId, received ? idText(who) : std::to_string(who.id()));
      gift.ParseFromString(_msgData.content().value());
      ShowGift(gift, true);
      SetVIPLevel(who.viplvl());
      Avatars(who.avatarurl());
      SetText(_giveDate, InboxDateText(received ? _msgData.collectedat() : _msgData.createdat()));
      break;
    }
  }
}

void UIInboxItem::UpdateButtonListeners() {
  auto rebind = [this](engine::Handle<engine::ui::Button>& h, void (UIInboxItem::*handler)()) {
    engine::ui::Button* b = h.Get();
    if (b == nullptr) return;
    b->onClick.RemoveAllListeners();
    if (handler) b->onClick.AddListener(engine::Callback<>::Bind(this, handler));
  };
  // The collect button and the right button may be one control: bind the collect once.
  const bool oneControl = _buttonCollect.Get() == _buttonRight.Get();
  if (!oneControl) rebind(_buttonCollect, _currentType == TabType::Collect ? &UIInboxItem::OnClick : nullptr);
  switch (_currentType) {
    case TabType::Collect: rebind(_buttonRight, &UIInboxItem::OnCollectClick); break;
    case TabType::Send: rebind(_buttonRight, &UIInboxItem::OnSendClick); break;
    case TabType::Request: rebind(_buttonRight, &UIInboxItem::OnRequestClick); break;
    case TabType::Gift: rebind(_buttonRight, &UIInboxItem::OnBottomGiftClick); break;
    default: rebind(_buttonRight, nullptr); break;
  }
  rebind(_buttonBottom, nullptr);
  if (_buttonCancel.Get() != _buttonRight.Get()) rebind(_buttonCancel, &UIInboxItem::OnCancelClick);
}

void UIInboxItem::OnClick() { OnCollectClick(); }

void UIInboxItem::OnCollectClick() {
  if (_currentType != TabType::Collect || _requestSent) return;
  UILobbyInbox* parent = _parent.Get();
  if (parent == nullptr) return;
  if (MailboxRequestGate::Pending(MailboxRequestGate::Kind::Collect)) {
    engine::log::Info("[UIInboxItem] a collect is still waiting for its reply: this tap sends nothing");
    return;
  }
  _requestSent = true;
  if (engine::ui::Button* b = _buttonCollect.Get()) b->SetInteractable(false);
  parent->CollectSingleItem(MessageID(), this);
}

void UIInboxItem::OnCollectReply(bool ok) {
  UILobbyInbox* parent = _parent.Get();
  if (!ok) {
    // Refused: the row, its message and the badge stay; the row may be tapped again.
    _requestSent = false;
    if (engine::ui::Button* b = _buttonCollect.Get()) b->SetInteractable(true);
    return;
  }
  if (parent) parent->OnCollectItemClick(_msgData);
  engine::Handle<UIInboxItem> self(this);
  engine::Handle<UILobbyInbox> panel = _parent;
  FloatingCoinSystem::RetrieveMoneyOrSkip(
      true, 200, WorldOf(_buttonCollect.Get() ? &_buttonCollect.Get()->gameObject() : nullptr), 0.7f,
      [self, panel] {
        UILobbyInboxCollectPanel::CollectSingleItem();
        if (UILobbyInbox* p = panel.Get()) {
          p->UpdateCollectUI();
          p->BackToPool(self.Get());
        }
        RefreshPlayerInfo();
      },
      true);
}

void UIInboxItem::OnSendClick() {
  if (_currentType != TabType::Send || _requestSent) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "UIInboxItem")) return;
  _requestSent = true;
  lbyproto::Message m;
  m.set_kind(lbyproto::FriendAddRequest);
  m.set_state(lbyproto::DefaultState);
  *m.mutable_to() = _friendData;
  mailbox->Send_PushMessage(m, net::MailboxSocketHelper::PushMessageCallback::Bind(this, &UIInboxItem::OnSendReply));
}

void UIInboxItem::OnSendReply(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  if (rsp.rescode() == 0 || rsp.rescode() == 5) {
    InboxToast(FriendRequestToastKey(rsp.rescode()));
    if (UILobbyInbox* p = _parent.Get()) p->BackToPool(this);
  } else {
    _requestSent = false;
  }
}

void UIInboxItem::OnRequestClick() { AnswerRequest(0); }
void UIInboxItem::OnCancelClick() { AnswerRequest(1); }

void UIInboxItem::AnswerRequest(int32_t code) {
  if (_currentType != TabType::Request || _requestSent) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Collect, "UIInboxItem")) return;
  _requestSent = true;
  _answerCode = code;
  lbyproto::CollectMessageReq req;
  req.add_msgids(MessageID());
  req.set_code(code);
  mailbox->Send_Collects(req, net::MailboxSocketHelper::CollectCallback::Bind(this, &UIInboxItem::OnAnswerReply));
}

void UIInboxItem::OnAnswerReply(const lbyproto::CollectMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Collect);
  if (rsp.rescode() != 0) {
    engine::log::Info(">>> 好友請求回覆失敗 code:{}", rsp.rescode());
    InboxToast("Lobby_SendFail");
    _requestSent = false;
    return;
  }
  UILobbyInboxCollectPanel::CollectSingleItem();
  if (HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest) > 0)
    HintNodeSystem::MinusSelfValue(HintNodeKey::KeyInboxRequest);
  const int64_t id = MessageID();
  if (UILobbyInbox* p = _parent.Get()) {
    p->UpdateCollectUI();
    p->BackToPool(this);
    p->OnRequestReply(id);
  }
}

void UIInboxItem::OnBottomGiftClick() {
  TriggerManager::Broadcast(kGiftPanelOpen, TriggerType::Trigger);
  TriggerManager::Broadcast(kSendGiftInfo, TriggerType::Trigger, "", std::make_shared<lbyproto::Player>(_friendData));
}

// ---- UILobbyInboxCollectPanel --------------------------------------------------------------

void UILobbyInboxCollectPanel::ReadFields(engine::Fields& fields) {
  fields.Read("_emptyObj", _emptyObj);
  fields.Read("_existObj", _existObj);
  fields.Read("_collectAllButton", _collectAllButton);
  fields.Read("_inbox", _inbox);
  fields.Read("_collectCount", _collectCount);
}

void UILobbyInboxCollectPanel::Awake() {
  _onCollect =
      TriggerManager::Connect(kOnItemCollect, TriggerCallBack::Bind(this, &UILobbyInboxCollectPanel::OnCollect), {});
  if (engine::ui::Button* b = _collectAllButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UILobbyInboxCollectPanel::CollectAll));
}

void UILobbyInboxCollectPanel::OnDestroy() {
  _onCollect.Reset();
  if (engine::ui::Button* b = _collectAllButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UILobbyInboxCollectPanel::CollectAll));
}

void UILobbyInboxCollectPanel::SetCollectCount(int32_t value) {
  _collectCount = std::max(value, 0);
  Show(_emptyObj, value <= 0);
}

void UILobbyInboxCollectPanel::CollectSingleItem() { TriggerManager::Broadcast(kOnItemCollect, TriggerType::Trigger); }

void UILobbyInboxCollectPanel::CollectAll() {
  UILobbyInbox* inbox = _inbox.Get();
  if (inbox == nullptr) return;
  engine::Handle<UILobbyInboxCollectPanel> self(this);
  inbox->CollectAll([self] {
    if (UILobbyInboxCollectPanel* p = self.Get()) p->SetCollectCount(0);
  });
}

// ---- UILobbyInbox --------------------------------------------------------------------------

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
    engine::Handle<UILobbyInbox> self(this);
    t->onValueChanged.AddListener([self, i](const nlohmann::json& on) {
      if (UILobbyInbox* p = self.Get(); p && on.is_boolean() && on.get<bool>()) p->SwitchPanel(static_cast<TabType>(i));
    });
  }
  _bus.push_back(
      TriggerManager::Connect(kOnGiftSendSuccess, TriggerCallBack::Bind(this, &UILobbyInbox::OnGiftSent), {}));
  _bus.push_back(
      TriggerManager::Connect(kGiftPanelOpen, TriggerCallBack::Bind(this, &UILobbyInbox::OpenGiftSendPanel), {}));
  _bus.push_back(TriggerManager::Connect(kSearchPanelOpen,
                                         TriggerCallBack::Bind(this, &UILobbyInbox::OpenSearchIDPanel),
                                         TriggerCallBack::Bind(this, &UILobbyInbox::CloseSearchIDPanel)));
}

void UILobbyInbox::OnEnable() {
  _isSendHistoryGet = false;
  _isReceiveHistoryGet = false;
}

void UILobbyInbox::OnDestroy() {
  for (auto& t : _tabs)
    if (engine::ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
  _bus.clear();
  LoadSceneHelper::CheckAndRemoveSceneRecord(UIName());
  StackableUIBase::OnDestroy();
}

void UILobbyInbox::OpenUI(std::shared_ptr<StackableInfoBase> data) {
  _currentData = std::dynamic_pointer_cast<LobbyInboxUIData>(data);
  if (!_currentData) _currentData = std::make_shared<LobbyInboxUIData>(TabType::Collect);
  StackableUIBase::OpenUI(_currentData);
  SwitchPanel(_currentData->CurrentTab);
  if (UILobbyInboxCollectPanel* c = _collectPanel.Get())
    c->SetCollectCount(static_cast<int32_t>(_currentData->CollectDatas.size()));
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
    turnOn(1);
    turnOn(0);
  }
}

void UILobbyInbox::InitSendUI() {
  _friendIDCache.clear();
  if (net::MailboxSocketHelper* mailbox = Mailbox())
    mailbox->Send_GetFriendList(1, net::MailboxSocketHelper::FriendListCallback::Bind(this, &UILobbyInbox::OnFriends));
}

void UILobbyInbox::OnFriends(const std::vector<lbyproto::Player>& players) {
  if (!_currentData) return;
  for (const lbyproto::Player& p : players) {
    _friendIDCache.push_back(p.id());
    _currentData->GiftDatas.push_back(p);
  }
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
  UpdateItems();
}

UIInboxItem* UILobbyInbox::TakeRow(engine::GameObject* parent) {
  ObjectReusePool* pool = _itemPool.Get();
  if (pool == nullptr) return nullptr;
  pool->SetParentRoot(parent);
  UIInboxItem* row = pool->Spawn<UIInboxItem>();
  if (row) _usingItem.emplace_back(row);
  return row;
}

void UILobbyInbox::BuildRows(const std::vector<lbyproto::Message>& list, engine::GameObject* parent, bool history) {
  for (size_t i = 0; i < list.size(); ++i) {
    UIInboxItem* row = TakeRow(parent);
    if (row == nullptr) return;
    if (history) row->InitHistory(static_cast<int>(i), list[i], this);
    else row->Init(static_cast<int>(i), list[i], this);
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
  BackToPool();
  if (StateSwitchObject* looks = _bottomButtonSwitch.Get()) looks->Trigger(static_cast<int>(_currentType));
  Show(_collectEmptyTextObj, false);
  if (!_currentData) return;
  LobbyInboxUIData& d = *_currentData;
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
      if (!fetched) {
        net::MailboxSocketHelper* mailbox = Mailbox();
        if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::History, "UILobbyInbox"))
          return;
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
  MailboxRequestGate::End(MailboxRequestGate::Kind::History);
  if (!_currentData) return;
  const bool receive = _historyTab == TabType::ReceiveRecord;
  (receive ? _isReceiveHistoryGet : _isSendHistoryGet) = true;
  std::vector<lbyproto::Message>& list = receive ? _currentData->ReceiveRecordDatas : _currentData->SendRecordDatas;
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

void UILobbyInbox::BackToPool(UIInboxItem* item) {
  if (item == nullptr) return;
  auto it = std::find_if(_usingItem.begin(), _usingItem.end(),
                         [&](const engine::Handle<UIInboxItem>& h) { return h.Get() == item; });
  if (it == _usingItem.end()) return;
  _usingItem.erase(it);
  if (ObjectReusePool* pool = _itemPool.Get()) pool->Despawn(item);
}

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
    if (item) item->OnCollectReply(false);
    return;
  }
  _collectIDs = {itemID};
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
  if (HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect) > 0)
    HintNodeSystem::MinusSelfValue(HintNodeKey::KeyInboxCollect);
  _isReceiveHistoryGet = false;
  if (row) row->OnCollectReply(true);
}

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
  std::function<void()> done = std::move(_collectAllDone);
  _collectAllDone = {};
  if (rsp.rescode() != 0) {
    engine::log::Info(">>> 全部收件失敗 code:{}", rsp.rescode());
    InboxToast("Lobby_SendFail");
    return;
  }
  if (_currentData) _currentData->CollectDatas.clear();
  FloatingCoinSystem::RetrieveMoneyOrSkip(true, 200, WorldOf(_bottomButtonObj.Get()), 0.7f, std::move(done), true);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 0);
  BackToPool();
  UpdateCollectUI();
  RefreshPlayerInfo();
  _isReceiveHistoryGet = false;
}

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
  if (_currentData) _currentData->RequestDatas.clear();
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, 0);
  BackToPool();
  _isReceiveHistoryGet = false;
}

void UILobbyInbox::OnRequestReply(int64_t msgID) {
  if (!_currentData) return;
  auto& list = _currentData->RequestDatas;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const lbyproto::Message& m) { return m.id() == msgID; }),
             list.end());
}

void UILobbyInbox::OnBottomButtonClick() {
  switch (_currentType) {
    case TabType::Collect: CollectAll(); break;
    case TabType::Send:
      engine::log::Info(">>> TabType.Send");
      TriggerManager::Broadcast(kSearchPanelOpen, TriggerType::Trigger);
      break;
    case TabType::Request: ApplyAllFriendReq(); break;
    default: break;
  }
}

void UILobbyInbox::ButtonBottomOnClick() {
  engine::log::Info(">>> TabType.{}", InboxTabName(_currentType));
  if (_currentType == TabType::Send) TriggerManager::Broadcast(kSearchPanelOpen, TriggerType::Trigger);
}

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
  if (res.nickname().empty()) {
    InboxToast("Lobby_SearchFail");
    return;
  }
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
  TriggerManager::Broadcast(kGiftPanelOpen, TriggerType::Trigger);
  TriggerManager::Broadcast(kSendGiftInfo, TriggerType::Trigger, "", p);
}

void UILobbyInbox::OnGiftSendSuccess() { TriggerManager::Broadcast(kOnGiftSendSuccess, TriggerType::Trigger); }

void UILobbyInbox::OpenGiftSendPanel(const std::string&, const engine::Boxed&) { Show(_giftSendPanel, true); }
void UILobbyInbox::OpenSearchIDPanel(const std::string&, const engine::Boxed&) { Show(_searchIDPanel, true); }
void UILobbyInbox::CloseSearchIDPanel(const std::string&, const engine::Boxed&) { Show(_searchIDPanel, false); }

void UILobbyInbox::CloseSearchPanel() { TriggerManager::Broadcast(kSearchPanelOpen, TriggerType::UnTrigger); }
