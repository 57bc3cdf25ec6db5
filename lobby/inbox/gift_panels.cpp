/*
 * Sends gold gifts and friend requests from three panels that share the helpers at the top. A
 * gift's typed amount goes through CheckGiftAmount, is wrapped by GiftMessage and leaves through
 * the mailbox helper; a zero result code then leads to AfterGiftSent. The push gate is shared by
 * all the panels: each send must first get through TryBegin, and its reply handler calls End
 * before doing anything else. Two of the panels learn their receiver from the SendGiftInfo
 * trigger, while the third is filled by UpdatePanel, so those must come before a send.
 */
#include "lobby/inbox/gift_panels.h"

#include <algorithm>

#include <charconv>
#include <cmath>

#include "engine/decimal.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "lobby/profile/ui_player_info.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// Looked up afresh for each request rather than stored, since either handle can be empty. Callers
// test for null before they enter the push gate, so the gate is not taken for a message that
// cannot be sent.
net::MailboxSocketHelper* Mailbox() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->MailboxHelper.Get() : nullptr;
}

void SetText(const engine::Handle<engine::ui::Text>& t, const std::string& v) {
  if (engine::ui::Text* text = t.Get()) text->SetText(v);
}

// A missing field reads as empty text, which CheckGiftAmount then reports as Empty, so callers
// need no separate null case.
std::string FieldText(const engine::Handle<engine::ui::InputField>& f) {
  engine::ui::InputField* field = f.Get();
  return field ? field->text() : std::string();
}

}  // namespace

// The tests run from cheapest to strictest and the first failure decides the result. `text` is
// written only on Ok, and receives the player's own wording rather than a reformatted number, so
// no digits are lost on the way to the message.
GiftAmountCheck CheckGiftAmount(const std::string& typed, double balance, std::string* text) {
  size_t b = typed.find_first_not_of(" \t");
  if (b == std::string::npos) return GiftAmountCheck::Empty;
  std::optional<engine::Decimal> amount = engine::Decimal::Parse(typed);
  if (!amount) return GiftAmountCheck::NotANumber;
  if (!(*amount > engine::Decimal())) return GiftAmountCheck::NotPositive;
  // The amount must be strictly below the balance: with 100 gold, "99.5" passes and "100" is
  // refused. A NaN or infinite balance is rejected before it is converted to a decimal, and counts
  // as not enough.
  if (!std::isfinite(balance) || !(*amount < engine::Decimal::FromDouble(balance)))
    return GiftAmountCheck::NotBelowBalance;
  if (text) *text = typed;
  return GiftAmountCheck::Ok;
}

// Without loaded player info the result is an empty player with id 0 and no balance. An account ID
// that cannot be read as a number leaves only the id unset; the nickname and balances are still
// filled in.
lbyproto::Player OwnPlayer() {
  lbyproto::Player own;
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  if (!info) return own;
  int64_t id = 0;
  if (ReadAccountId(info->accountid(), id, "GiftSender")) own.set_id(id);
  own.set_nickname(info->nickname());
  own.mutable_balance()->set_goldcoin(AmountText(info->goldcoin()));
  own.mutable_balance()->set_silvercoin(AmountText(info->silvercoin()));
  return own;
}

lbyproto::Message GiftMessage(const lbyproto::Player& to, const std::string& amount) {
  lbyproto::Message m;
  *m.mutable_from() = OwnPlayer();
  // The message takes the sender's id as its own, so the sender has to be filled in before this
  // line reads it.
  m.set_id(m.from().id());
  *m.mutable_to() = to;
  m.set_kind(lbyproto::FriendGift);
  m.set_state(lbyproto::DefaultState);
  lbyproto::Gift gift;
  // The amount was checked against the gold balance, so the type named here has to remain gold's;
  // changing one without the other would check one currency and send another.
  gift.set_type("GCN");
  gift.set_amount(amount);
  // The gift is packed into the content field together with its type, so a receiver must unpack it
  // as a Gift.
  m.mutable_content()->PackFrom(gift);
  return m;
}

// Shared by the three gift replies. The player info is requested again so that the displayed
// balance reflects the gift, and the inbox is told at once, without waiting for that answer or for
// the player helper to exist. The callback captures nothing, so the panel that sent the gift may
// be closed by the time it runs.
void AfterGiftSent() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  if (net::PlayerSocketHelper* player = helpers ? helpers->PlayerInfoHelper.Get() : nullptr)
    player->Send_GetPlayerInfo(net::PlayerSocketHelper::PlayerMeCallback::From([](const lbyproto::PlayerMeRes& me) {
      // The reply arrives by reference, so it is copied into a shared object that can be kept
      // after the callback returns.
      UIPlayerInfo::UpdateUIPlayerInfo(std::make_shared<lbyproto::PlayerMeRes>(me));
    }));
  UILobbyInbox::OnGiftSendSuccess();
}

// ---- UIGiftPanel ---------------------------------------------------------------------------

void UIGiftPanel::ReadFields(engine::Fields& fields) {
  fields.Read("_imageAvatar", _imageAvatar);
  fields.Read("_textName", _textName);
  fields.Read("_textID", _textID);
  fields.Read("_textMoney", _textMoney);
  fields.Read("_textVIP", _textVIP);
  fields.Read("_inputGiftCoin", _inputGiftCoin);
  fields.Read("_buttonSend", _buttonSend);
}

void UIGiftPanel::Awake() {
  _info = TriggerManager::Connect(TriggerIDCollection::UIInbox::SendGiftInfo,
                                  TriggerCallBack::Bind(this, &UIGiftPanel::GetTargetInfo), {});
}

void UIGiftPanel::OnDestroy() { _info.Reset(); }

// Keeps a full copy of the player because SendGift needs it later, long after the trigger's
// payload may be gone. A payload of another type is ignored, and the earlier target stays.
void UIGiftPanel::GetTargetInfo(const std::string&, const engine::Boxed& o) {
  const lbyproto::Player* p = o.As<lbyproto::Player>();
  if (p == nullptr) return;
  _player = *p;
  SetText(_textName, p->anothername());
  SetText(_textID, "UserId:" + std::to_string(p->id()));
  SetVIPLevel(p->viplvl());
  PlayerAccountData::GetAvatar(p->avatarurl(), _imageAvatar.Get());
  // The balance is optional in the message; when it is absent, this text is left as it was.
  if (p->has_balance()) SetText(_textMoney, p->balance().goldcoin());
}

void UIGiftPanel::SetVIPLevel(const std::string& origin) {
  const int32_t level = PlayerAccountData::FormatVIPToInt(origin);
  if (engine::ui::Text* t = _textVIP.Get()) {
    // Level 0 hides the label altogether, so "VIP0" is set but not shown; level 3 appears as
    // "VIP3".
    t->SetEnabled(level > 0);
    t->SetText("VIP" + std::to_string(level));
  }
}

// _sending blocks repeated presses on this panel, while the gate covers pushes from the others
// too. The flag is raised only after the gate is entered, because OnReply is what lowers it and a
// refused send gets no reply.
void UIGiftPanel::SendGift() {
  if (_sending) return;
  std::string amount;
  switch (CheckGiftAmount(FieldText(_inputGiftCoin), PlayerAccountData::GoldCoin(), &amount)) {
    case GiftAmountCheck::Ok: break;
    case GiftAmountCheck::NotBelowBalance:
      InboxToast("Lobby_SendFail");
      engine::log::Info(">>> 金額不足，送禮失敗");
      return;
    // Empty, non-numeric, zero and negative input all share this message.
    default: InboxToast("Lobby_CantBeZero"); return;
  }
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "UIGiftPanel")) return;
  _sending = true;
  mailbox->Send_PushMessage(GiftMessage(_player, amount),
                            net::MailboxSocketHelper::PushMessageCallback::Bind(this, &UIGiftPanel::OnReply));
}

void UIGiftPanel::OnReply(const lbyproto::PushMessageRsp& rsp) {
  // The gate and the flag are released before the result is looked at, so a failed gift can be
  // tried again at once.
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  _sending = false;
  if (rsp.rescode() == 0) {
    AfterGiftSent();
    InboxToast("Lobby_SendSuccess");
    engine::log::Info(">>> 金額送禮成功");
  } else {
    InboxToast("Lobby_SendFail");
    engine::log::Info(">>> 金額送禮失敗");
  }
}

// ---- OtherPlayerInfoPanel ------------------------------------------------------------------

void OtherPlayerInfoPanel::ReadFields(engine::Fields& fields) {
  fields.Read("_otherPlayerIcon", _otherPlayerIcon);
  fields.Read("_addButtonImage", _addButtonImage);
  fields.Read("_addButton", _addButton);
  fields.Read("_sendButton", _sendButton);
  fields.Read("_sendAmount", _sendAmount);
  fields.Read("_addButtonSprite", _addButtonSprite);
  fields.Read("_invitedButtonSprite", _invitedButtonSprite);
  fields.Read("_nameText", _nameText);
  fields.Read("_idText", _idText);
  fields.Read("_lvText", _lvText);
  fields.Read("_vipText", _vipText);
  fields.Read("_goldText", _goldText);
  fields.Read("_silverText", _silverText);
  fields.Read("_textInfo", _textInfo);
  fields.Read("_sendOtherPanel", _sendOtherPanel);
}

void OtherPlayerInfoPanel::Awake() {
  if (engine::ui::Button* b = _sendButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &OtherPlayerInfoPanel::OnClickSend));
  if (engine::ui::Button* b = _addButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &OtherPlayerInfoPanel::OnClickAdd));
}

// Mirrors Awake: the same object and method pairs are removed, so the buttons keep no callback to
// a destroyed panel.
void OtherPlayerInfoPanel::OnDestroy() {
  if (engine::ui::Button* b = _sendButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &OtherPlayerInfoPanel::OnClickSend));
  if (engine::ui::Button* b = _addButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &OtherPlayerInfoPanel::OnClickAdd));
}

// Shows the player and also stores the values the later actions use: _id addresses the requests
// and _name goes into the gift. It must therefore run before any of the buttons are useful.
void OtherPlayerInfoPanel::UpdatePanel(const lbyproto::PlayerOtherRes& p) {
  const std::string gold = PlayerAccountData::FormatVIP(p.viplvl());
  const std::string silver = PlayerAccountData::FormatVIP(p.vipsilver());
  SetText(_nameText, p.nickname());
  SetText(_idText, "ID：" + p.accountid());
  SetText(_goldText, engine::Format(p.goldcoin(), "N2"));
  SetText(_silverText, engine::Format(p.silvercoin(), "N2"));
  // The level label carries the silver VIP value and the VIP label the gold one; _lv and _vipLv
  // follow the same pairing.
  SetText(_lvText, "VIP:" + silver);
  SetText(_vipText, "VIP:" + gold);
  SetText(_textInfo, p.introduce());
  PlayerAccountData::GetAvatar(p.avatar(), _otherPlayerIcon.Get());
  _name = p.nickname();
  _id = p.accountid();
  _gold = p.goldcoin();
  _silver = p.silvercoin();
  _lv = silver;
  _vipLv = gold;
  _friendState = p.isfrd();
  // Only 0 to 2 are cast to the enum. With 7, _friendState records the raw 7 while
  // _relationshipState keeps its previous value, so the button never works from an undefined
  // state.
  if (p.isfrd() >= 0 && p.isfrd() <= 2) _relationshipState = static_cast<OtherPlayerRelationshipState>(p.isfrd());
  UpdateButtonState();
}

// One condition drives the tint, the clickability and the sprite, so they cannot disagree. Call it
// after each change of _relationshipState, since nothing else redraws the button.
void OtherPlayerInfoPanel::UpdateButtonState() {
  const bool none = _relationshipState == OtherPlayerRelationshipState::None;
  if (engine::ui::Button* b = _addButton.Get()) {
    b->transition = none ? engine::ui::Transition::ColorTint : engine::ui::Transition::None;
    b->SetInteractable(none);
  }
  if (engine::ui::Image* img = _addButtonImage.Get())
    img->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(none ? _addButtonSprite : _invitedButtonSprite));
}

// Addresses the target by numeric id and includes the sender. An ID that is not a number stops the
// request before the gate is taken.
void OtherPlayerInfoPanel::OnClickAdd() {
  int64_t id = 0;
  if (!ReadAccountId(_id, id, "OtherPlayerInfoPanel")) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "OtherPlayerInfoPanel"))
    return;
  lbyproto::Message m;
  *m.mutable_from() = OwnPlayer();
  m.mutable_to()->set_id(id);
  m.set_kind(lbyproto::FriendAddRequest);
  m.set_state(lbyproto::DefaultState);
  // Touching the field makes an empty content present in the message, which is different from
  // leaving it unset.
  m.mutable_content();
  mailbox->Send_PushMessage(
      m, net::MailboxSocketHelper::PushMessageCallback::Bind(this, &OtherPlayerInfoPanel::IsSuccess));
}

void OtherPlayerInfoPanel::IsSuccess(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  // Code 5 has its own message, that the request was already sent; other non-zero codes end
  // without a toast. The relationship state is left alone here.
  if (rsp.rescode() == 5) InboxToast("Lobby_RequestSendAlready");
  else if (rsp.rescode() == 0) InboxToast("Lobby_SendRequestSuccess");
}

// Differs from OnClickAdd in three ways: it runs only when there is no relationship yet, it
// addresses the target by account ID text so no number parsing is needed, and its reply handler
// moves the button to the invited look.
void OtherPlayerInfoPanel::SendInvite() {
  if (_relationshipState != OtherPlayerRelationshipState::None) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "OtherPlayerInfoPanel"))
    return;
  lbyproto::Message m;
  m.mutable_to()->set_accountid(_id);
  m.set_kind(lbyproto::FriendAddRequest);
  m.set_state(lbyproto::DefaultState);
  mailbox->Send_PushMessage(m,
                            net::MailboxSocketHelper::PushMessageCallback::Bind(this, &OtherPlayerInfoPanel::IsDone));
  UpdateButtonState();
}

void OtherPlayerInfoPanel::IsDone(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  if (rsp.rescode() != 0) return;
  // The state changes only once the server has accepted, so a refused invitation leaves the button
  // clickable.
  _relationshipState = OtherPlayerRelationshipState::Invited;
  InboxToast("Lobby_SendSuccess");
  UpdateButtonState();
}

void OtherPlayerInfoPanel::OpenSendPanel() {
  if (engine::GameObject* o = _sendOtherPanel.Get()) o->SetActive(true);
}

// Each refusal of the amount shows its own toast and closes the amount panel, so the player has to
// open it again to retry. The later exits, for an unreadable ID, no mailbox helper or a busy gate,
// leave the panel as it is.
void OtherPlayerInfoPanel::OnClickSend() {
  auto hide = [this] {
    if (engine::GameObject* o = _sendOtherPanel.Get()) o->SetActive(false);
  };
  std::string amount;
  switch (CheckGiftAmount(FieldText(_sendAmount), PlayerAccountData::GoldCoin(), &amount)) {
    case GiftAmountCheck::Ok: break;
    case GiftAmountCheck::Empty:
      InboxToast("Lobby_SearchFieldCantBeEmpty");
      hide();
      return;
    case GiftAmountCheck::NotBelowBalance:
      InboxToast("Lobby_CantBeNoMoney");
      hide();
      return;
    default:
      InboxToast("Lobby_CantBeZero");
      hide();
      return;
  }
  int64_t id = 0;
  if (!ReadAccountId(_id, id, "OtherPlayerInfoPanel")) return;
  net::MailboxSocketHelper* mailbox = Mailbox();
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "OtherPlayerInfoPanel"))
    return;
  lbyproto::Player to;
  to.set_id(id);
  to.set_nickname(_name);
  to.mutable_balance();
  engine::log::Info("寄送目標ID:{}，金額:{}", to.accountid(), amount);
  mailbox->Send_PushMessage(GiftMessage(to, amount), net::MailboxSocketHelper::PushMessageCallback::Bind(
                                                         this, &OtherPlayerInfoPanel::OnGiftReply));
}

void OtherPlayerInfoPanel::OnGiftReply(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  if (rsp.rescode() == 0) {
    AfterGiftSent();
    InboxToast("Lobby_SendSuccess");
  } else {
    InboxToast("Lobby_SendFail");
  }
}

// ---- UILobbyInboxGiftPanel -----------------------------------------------------------------

void UILobbyInboxGiftPanel::ReadFields(engine::Fields& fields) {
  fields.Read("_selectCoinTypeButton", _selectCoinTypeButton);
  fields.Read("_giveCoinButton", _giveCoinButton);
  fields.Read("_giveDiamondButton", _giveDiamondButton);
  fields.Read("_buttonShopCoin", _buttonShopCoin);
  fields.Read("_buttonShopEmerald", _buttonShopEmerald);
  fields.Read("_buttonConfirm", _buttonConfirm);
  fields.Read("_giveTypeSelectObj", _giveTypeSelectObj);
  fields.Read("_amountField", _amountField);
}

void UILobbyInboxGiftPanel::Awake() {
  _info = TriggerManager::Connect(TriggerIDCollection::UIInbox::SendGiftInfo,
                                  TriggerCallBack::Bind(this, &UILobbyInboxGiftPanel::OnReceiver), {});
  AddListeners();
}

void UILobbyInboxGiftPanel::OnDestroy() {
  _info.Reset();
  RemoveListeners();
}

// The receiver is copied, and _hasReceiver records that one has arrived. OpenMessageBoxCheck
// relies on that flag, because an empty player looks the same as one never set.
void UILobbyInboxGiftPanel::OnReceiver(const std::string&, const engine::Boxed& o) {
  if (const lbyproto::Player* p = o.As<lbyproto::Player>()) {
    _receiver = *p;
    _hasReceiver = true;
  }
}

void UILobbyInboxGiftPanel::AddListeners() {
  // _listening makes the pair repeatable: a second call adds nothing, so one click cannot run a
  // handler twice.
  if (_listening) return;
  _listening = true;
  auto bind = [this](engine::Handle<engine::ui::Button>& h, void (UILobbyInboxGiftPanel::*fn)()) {
    if (engine::ui::Button* b = h.Get()) b->onClick.AddListener(engine::Callback<>::Bind(this, fn));
  };
  bind(_selectCoinTypeButton, &UILobbyInboxGiftPanel::OpenSelectGiveTypePanel);
  bind(_giveCoinButton, &UILobbyInboxGiftPanel::SelectCoin);
  bind(_giveDiamondButton, &UILobbyInboxGiftPanel::SelectDiamond);
  bind(_buttonConfirm, &UILobbyInboxGiftPanel::OpenMessageBoxCheck);
  engine::Handle<UILobbyInboxGiftPanel> self(this);
  // The shop buttons need a page argument that the member binding above cannot carry, hence the
  // lambdas. They hold a handle so that a late click on a destroyed panel does nothing. Page 0
  // opens coins and page 1 emeralds.
  if (engine::ui::Button* b = _buttonShopCoin.Get())
    b->onClick.AddListener([self] {
      if (auto* p = self.Get()) p->OnPressButtonShop(0);
    });
  if (engine::ui::Button* b = _buttonShopEmerald.Get())
    b->onClick.AddListener([self] {
      if (auto* p = self.Get()) p->OnPressButtonShop(1);
    });
}

void UILobbyInboxGiftPanel::RemoveListeners() {
  if (!_listening) return;
  _listening = false;
  // Lambdas cannot be matched for single removal, so each button's whole listener list is cleared.
  // Listeners added to these buttons by other code go with it.
  for (auto* h : {&_selectCoinTypeButton, &_giveCoinButton, &_giveDiamondButton, &_buttonShopCoin, &_buttonShopEmerald,
                  &_buttonConfirm})
    if (engine::ui::Button* b = h->Get()) b->onClick.RemoveAllListeners();
}

void UILobbyInboxGiftPanel::OpenSelectGiveTypePanel() {
  if (engine::GameObject* o = _giveTypeSelectObj.Get()) o->SetActive(true);
}
void UILobbyInboxGiftPanel::SelectCoin() {
  if (engine::GameObject* o = _giveTypeSelectObj.Get()) o->SetActive(false);
}
void UILobbyInboxGiftPanel::SelectDiamond() {
  if (engine::GameObject* o = _giveTypeSelectObj.Get()) o->SetActive(false);
}

void UILobbyInboxGiftPanel::ExchangeButtonPos() {
  engine::ui::Button* a = _giveDiamondButton.Get();
  engine::ui::Button* b = _giveCoinButton.Get();
  if (!a || !b) return;
  // Both positions are copied before either is written; otherwise the second button would be given
  // its own position back and the two would overlap.
  const engine::Vec3 pa = a->transform().Position(), pb = b->transform().Position();
  a->transform().SetPosition(pb);
  b->transform().SetPosition(pa);
}

void UILobbyInboxGiftPanel::OnPressButtonShop(int32_t page) {
  engine::log::Info("按下Shop按鈕");
  auto data = std::make_shared<LobbyShopUIData>();
  data->Page = ShopPageOf(page);
  StackableUISystem::OpenStackableUI<StackableUIBase>("Lobby_Shop_V3", data, {}, /*isPreload=*/false,
                                                      /*topLayer=*/false);
}

// First step of sending: it checks the amount and asks for confirmation, but sends nothing itself.
// Confirm does that when the player accepts.
void UILobbyInboxGiftPanel::OpenMessageBoxCheck() {
  engine::ui::InputField* field = _amountField.Get();
  if (field == nullptr || field->text().empty()) return;
  std::string amount;
  // The comma field shows thousands separators: the amount is its text without them.
  std::string typed = field->text();
  // "1,500" becomes "1500" here, and a field holding only commas becomes empty and ends quietly
  // below.
  typed.erase(std::remove(typed.begin(), typed.end(), ','), typed.end());
  const GiftAmountCheck check = CheckGiftAmount(typed, PlayerAccountData::GoldCoin(), &amount);
  // Cleared whatever the outcome, which is why the text was copied first; each new attempt starts
  // from an empty field.
  field->SetText("");
  if (check == GiftAmountCheck::NotANumber || check == GiftAmountCheck::NotPositive || check == GiftAmountCheck::Empty)
    return;
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  if (boxes == nullptr) return;
  if (check != GiftAmountCheck::Ok || !_hasReceiver) {
    // Nothing can be sent: the player is told so, never that it went out.
    boxes->OpenMessageBox("Transfer <color=#C63131>Fail</color>", "CANCEL", MessageBoxButtonColor::Red, [] {});
    return;
  }
  // Players without a display name are shown by their id, so the question always names someone.
  const std::string who = _receiver.anothername().empty() ? std::to_string(_receiver.id()) : _receiver.anothername();
  engine::Handle<UILobbyInboxGiftPanel> self(this);
  boxes->OpenMessageBox(
      FillArgs("Gift $<color=#ECB8AC>{0}</color> to <color=#6CC4FC>{1}</color>", amount, who), "CANCEL", "DEFINE",
      MessageBoxButtonColor::Red, MessageBoxButtonColor::Green, [] {},
      [self, amount] {
        if (auto* p = self.Get()) p->Confirm(amount);
      });
}

void UILobbyInboxGiftPanel::Confirm(const std::string& amount) {
  net::MailboxSocketHelper* mailbox = Mailbox();
  // A missing helper and a busy gate look the same to the player: both show the failure box, since
  // the confirmation has already closed and silence would look like success.
  if (mailbox == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::Push, "UILobbyInboxGiftPanel")) {
    if (MessageBoxSystem* boxes = MessageBoxSystem::Instance())
      boxes->OpenMessageBox("Transfer <color=#C63131>Fail</color>", "CANCEL", MessageBoxButtonColor::Red, [] {});
    return;
  }
  mailbox->Send_PushMessage(GiftMessage(_receiver, amount),
                            net::MailboxSocketHelper::PushMessageCallback::Bind(this, &UILobbyInboxGiftPanel::OnReply));
}

void UILobbyInboxGiftPanel::OnReply(const lbyproto::PushMessageRsp& rsp) {
  MailboxRequestGate::End(MailboxRequestGate::Kind::Push);
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  // This comes before the test for the box system, so the balance and inbox are refreshed even
  // when no result can be shown.
  if (rsp.rescode() == 0) AfterGiftSent();
  if (boxes == nullptr) return;
  if (rsp.rescode() == 0)
    boxes->OpenMessageBox("Transfer <color=#6CC4FC>Success</color>", "DEFINE", MessageBoxButtonColor::Green, [] {});
  else boxes->OpenMessageBox("Transfer <color=#C63131>Fail</color>", "CANCEL", MessageBoxButtonColor::Red, [] {});
}
