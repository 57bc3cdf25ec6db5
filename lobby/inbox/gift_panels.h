#pragma once
// Giving gold and asking for friendship: the mailbox's gift panel (the friend picked on the Gift
// tab or found by the gift search), the card of another player opened from the rank list (add as
// a friend, send gold) and the gift-entry panel with its confirmation. Amounts are checked in
// exact decimal before anything is sent, and the amount sent is the checked number's text.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "message.pb.h"
#include "player.pb.h"

/// What a typed gift amount is.
enum class GiftAmountCheck { Ok, Empty, NotANumber, NotPositive, NotBelowBalance };
/// Checks a typed amount against the gold balance in exact decimal; `*text` gets the amount
/// exactly as typed (what is sent) when it is Ok.
GiftAmountCheck CheckGiftAmount(const std::string& typed, double balance, std::string* text = nullptr);
/// The own player as gift and request sender.
lbyproto::Player OwnPlayer();
/// A gift message of gold `amount` from the own player to `to`.
lbyproto::Message GiftMessage(const lbyproto::Player& to, const std::string& amount);
/// After a gift the server accepted: the own record again, the mailbox's send history marked stale.
void AfterGiftSent();

/// The mailbox's gift panel.
class UIGiftPanel : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _imageAvatar;
  engine::Handle<engine::ui::Text> _textName, _textID, _textMoney, _textVIP;
  engine::Handle<engine::ui::InputField> _inputGiftCoin;
  engine::Handle<engine::ui::Button> _buttonSend;
  /// The receiver.
  lbyproto::Player _player;

  /// "SendGiftInfo": shows the receiver of the event (an event without a player is ignored).
  void GetTargetInfo(const std::string& s, const engine::Boxed& o);
  /// The VIP label of a level text.
  void SetVIPLevel(const std::string& origin);
  /// Sends the typed gold gift to the receiver.
  void SendGift();
  /// Whether a gift waits for its reply.
  bool Sending() const { return _sending; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnReply(const lbyproto::PushMessageRsp& rsp);
  engine::ScopedConnection _info;
  bool _sending = false;
};

/// The friend state of another player.
enum class OtherPlayerRelationshipState : int32_t { None = 0, Invited = 1, Friend = 2 };

/// The card of another player.
class OtherPlayerInfoPanel : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _otherPlayerIcon, _addButtonImage;
  engine::Handle<engine::ui::Button> _addButton, _sendButton;
  engine::Handle<engine::ui::InputField> _sendAmount;
  std::string _addButtonSprite, _invitedButtonSprite;
  engine::Handle<engine::ui::Text> _nameText, _idText, _lvText, _vipText, _goldText, _silverText, _textInfo;
  engine::Handle<engine::GameObject> _sendOtherPanel;

  OtherPlayerRelationshipState _relationshipState = OtherPlayerRelationshipState::None;
  std::string _name, _id, _lv, _vipLv;
  double _gold = 0, _silver = 0;
  int32_t _friendState = 0;

  /// Fills the card.
  void UpdatePanel(const lbyproto::PlayerOtherRes& player);
  /// The add button's look and clickability by state.
  void UpdateButtonState();
  /// Sends a friend request to the card's player.
  void OnClickAdd();
  /// Sends the typed gold gift to the card's player.
  void OnClickSend();
  /// Reply of the friend request.
  void IsSuccess(const lbyproto::PushMessageRsp& rsp);
  /// Reply of the invitation.
  void IsDone(const lbyproto::PushMessageRsp& rsp);
  /// Shows the amount sub-panel.
  void OpenSendPanel();
  /// Invites the player (state None only).
  void SendInvite();
  /// Back to state None.
  void TestOpen() { _relationshipState = OtherPlayerRelationshipState::None; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGiftReply(const lbyproto::PushMessageRsp& rsp);
};

/// The gift-entry panel: currency chooser, shop shortcuts and a confirmation that sends the gift
/// to the receiver last chosen ("SendGiftInfo").
class UILobbyInboxGiftPanel : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> _selectCoinTypeButton, _giveCoinButton, _giveDiamondButton, _buttonShopCoin,
      _buttonShopEmerald, _buttonConfirm;
  engine::Handle<engine::GameObject> _giveTypeSelectObj;
  engine::Handle<engine::ui::InputField> _amountField;
  /// The receiver last chosen.
  lbyproto::Player _receiver;
  bool _hasReceiver = false;

  void AddListeners();
  void RemoveListeners();
  void OpenSelectGiveTypePanel();
  void SelectCoin();
  void SelectDiamond();
  /// Swaps the world positions of the two currency buttons.
  void ExchangeButtonPos();
  /// Opens the shop on a page (0 coins, 1 emerald).
  void OnPressButtonShop(int32_t page);
  /// The confirmation of the typed amount.
  void OpenMessageBoxCheck();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnReceiver(const std::string&, const engine::Boxed& o);
  void Confirm(const std::string& amount);
  void OnReply(const lbyproto::PushMessageRsp& rsp);
  engine::ScopedConnection _info;
  bool _listening = false;
};
