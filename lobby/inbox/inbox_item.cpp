/*
 * Drives one pooled mailbox row whose look and buttons depend on the tab it serves. Init stores a
 * message or a friend, then SetType redraws the fields and rebinds the buttons from that data, so
 * Init has to come first. Taps that collect, befriend or answer check both the row's own sent flag
 * and a request gate shared with other senders. A refused reply makes the row usable again, while
 * an accepted one hands it back to the parent's pool; collects and answers also lower the collect
 * panel's count over the event bus.
 */
#include "lobby/inbox/inbox_item.h"

#include <memory>

#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "lobby/inbox/inbox_collect_panel.h"
#include "lobby/inbox/inbox_common.h"
#include "lobby/inbox/mailbox_request_gate.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/mailbox_socket_helper.h"

using inbox::Mailbox;
using inbox::RefreshPlayerInfo;
using inbox::SetText;
using inbox::Show;
using inbox::WorldOf;
using Zolv::Varemo::DataStructure::PlayerAccountData;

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
  // Request rows need this as the refusing answer; AnswerRequest ignores taps on other tabs.
  // SetType later clears and rebinds the button, so the answer is not bound twice.
  if (engine::ui::Button* b = _buttonCancel.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UIInboxItem::OnCancelClick));
}

void UIInboxItem::Init(int index, const lbyproto::Message& data, UILobbyInbox* parent) {
  _ID = index;
  _msgData = data;
  // Clearing the half that is not used keeps a reused row from showing the friend of its previous
  // life; the other Init clears the message likewise.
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
  // The type must be stored before the two updates below, because both choose by it. The sent flag
  // and the buttons are reset since a row that went back to the pool after an accepted collect
  // still has them locked.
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
      // Level 0 hides the labels, so "VIP0" is written but not seen.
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
    // An unknown gift type hides the icon, so the coin of the row's previous message does not stay
    // visible.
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
    // The text is written even when it is empty, which clears an old amount from a reused row if
    // the gift type is unknown.
    SetText(_giveMoney, text);
  }
}

void UIInboxItem::UpadateUI() {
  Show(_collectItems, _currentType == TabType::Collect);
  Show(_requestItems, _currentType == TabType::Request);
  Show(_giftItems, _currentType == TabType::Gift);
  Show(_recordItems, _currentType == TabType::ReceiveRecord || _currentType == TabType::SendRecord);
  // Records are history only, so their right button is hidden here and also loses its listener in
  // UpdateButtonListeners.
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
      // A level is shown for gifts from friends only; a reward passes "0" even when it names a
      // sender.
      SetVIPLevel(hasFrom && _msgData.kind() == lbyproto::FriendGift ? from.viplvl() : "0");
      Avatars(hasFrom ? from.avatarurl() : std::string());
      // Other message kinds carry no gift to parse, so the icon, amount and date are cleared and
      // the parse below is skipped.
      if (!withGift) {
        if (engine::ui::Image* img = _coinImage.Get()) img->gameObject().SetActive(false);
        SetText(_textCollectMoneyAmount, std::string());
        SetText(_textCollectDate, std::string());
        break;
      }
      // The content value holds a serialized Gift; its type picks the icon and its amount fills
      // the text.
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
      // A received record shows who sent the gift, a sent record who got it. For ID 42 the first
      // reads "UserId:42" and the second just "42".
      const lbyproto::Player& who = received ? _msgData.from() : _msgData.to();
      SetText(_textName, who.anothername());
      SetText(_textId, received ? idText(who) : std::to_string(who.id()));
      gift.ParseFromString(_msgData.content().value());
      ShowGift(gift, true);
      SetVIPLevel(who.viplvl());
      Avatars(who.avatarurl());
      // Received gifts are dated by when they were collected, sent ones by when they were created.
      SetText(_giveDate, InboxDateText(received ? _msgData.collectedat() : _msgData.createdat()));
      break;
    }
  }
}

void UIInboxItem::UpdateButtonListeners() {
  auto rebind = [this](engine::Handle<engine::ui::Button>& h, void (UIInboxItem::*handler)()) {
    engine::ui::Button* b = h.Get();
    if (b == nullptr) return;
    // Old listeners go first, because a pooled row passes here on each SetType and one tap would
    // otherwise fire several handlers, perhaps of another tab. A null handler leaves the button
    // without any action.
    b->onClick.RemoveAllListeners();
    if (handler) b->onClick.AddListener(engine::Callback<>::Bind(this, handler));
  };
  // The collect button and the right button may be one control: bind the collect once.
  const bool oneControl = _buttonCollect.Get() == _buttonRight.Get();
  // With one shared control this step is skipped, and the switch below binds the collect through
  // the right button.
  if (!oneControl) rebind(_buttonCollect, _currentType == TabType::Collect ? &UIInboxItem::OnClick : nullptr);
  switch (_currentType) {
    case TabType::Collect: rebind(_buttonRight, &UIInboxItem::OnCollectClick); break;
    case TabType::Send: rebind(_buttonRight, &UIInboxItem::OnSendClick); break;
    case TabType::Request: rebind(_buttonRight, &UIInboxItem::OnRequestClick); break;
    case TabType::Gift: rebind(_buttonRight, &UIInboxItem::OnBottomGiftClick); break;
    default: rebind(_buttonRight, nullptr); break;
  }
  rebind(_buttonBottom, nullptr);
  // If cancel and right are the same control, rebinding it here would wipe the handler the switch
  // has just set.
  if (_buttonCancel.Get() != _buttonRight.Get()) rebind(_buttonCancel, &UIInboxItem::OnCancelClick);
}

void UIInboxItem::OnClick() { OnCollectClick(); }

void UIInboxItem::OnCollectClick() {
  if (_currentType != TabType::Collect || _requestSent) return;
  UILobbyInbox* parent = _parent.Get();
  if (parent == nullptr) return;
  // This only asks whether a collect is pending and does not begin one. The check precedes the
  // sent flag, so a tap turned away here leaves the row free for a later try.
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
  // The parent gets the message now, while the row still holds it. The count, the pooling and the
  // player refresh wait for the coin animation's callback, which uses handles because the row or
  // the panel may be gone by then. After success the sent flag stays set, so the row cannot be
  // collected again during the flight.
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
  // TryBegin stands last so that a missing mailbox does not take the gate: no reply would come to
  // end it, and later pushes would be blocked.
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "UIInboxItem")) return;
  _requestSent = true;
  lbyproto::Message m;
  m.set_kind(lbyproto::FriendAddRequest);
  m.set_state(lbyproto::DefaultState);
  *m.mutable_to() = _friendData;
  mailbox->Send_PushMessage(m, net::MailboxSocketHelper::PushMessageCallback::Bind(this, &UIInboxItem::OnSendReply));
}

void UIInboxItem::OnSendReply(const lbyproto::PushMessageRsp& rsp) {
  // The gate is released before the code is looked at, so a refusal frees it too.
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  // Code 5 means the request had already been sent, so the row is finished just as with 0, only
  // with another toast. Other codes keep the row and allow a new tap, without a toast.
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
  // Answers go out through the same Send_Collects call as message IDs to collect, so they take the
  // Collect gate: an answer and a collect cannot wait at the same time. Code 0 comes from the
  // right button, 1 from cancel.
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
  // An answered request, accepted or refused, counts as one collected item, so the panel's counter
  // goes down by one.
  UILobbyInboxCollectPanel::CollectSingleItem();
  // The badge is lowered only while above zero, so a count that is already cleared does not go
  // negative.
  if (HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest) > 0)
    HintNodeSystem::MinusSelfValue(HintNodeKey::KeyInboxRequest);
  // The ID is read before the row returns to the pool, since the row may be given another message
  // from then on. OnRequestReply comes last and works with the saved ID.
  const int64_t id = MessageID();
  if (UILobbyInbox* p = _parent.Get()) {
    p->UpdateCollectUI();
    p->BackToPool(this);
    p->OnRequestReply(id);
  }
}

void UIInboxItem::OnBottomGiftClick() {
  // The open event goes out before the receiver, so a panel that starts listening on opening can
  // still get the player. The player is sent as a shared copy, which a later Init of this row does
  // not change.
  TriggerManager::Broadcast(inbox::kGiftPanelOpen, TriggerType::Trigger);
  TriggerManager::Broadcast(inbox::kSendGiftInfo, TriggerType::Trigger, "",
                            std::make_shared<lbyproto::Player>(_friendData));
}
