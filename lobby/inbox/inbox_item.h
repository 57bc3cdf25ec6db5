#pragma once
// One pooled row of the mailbox: drawn and bound anew for the tab it is shown on (collect, send a
// friend request, requests received, gift, the two gift histories), with its one request.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/lists.h"
#include "lobby/inbox/inbox_ui_data.h"
#include "message.pb.h"
#include "player.pb.h"

class UILobbyInbox;

/// One pooled row of the mailbox (a row of the list building blocks).
class UIInboxItem : public LoopScrollRectBaseItem {
 public:
  using TabType = LobbyInboxUIData::TabType;
  engine::Handle<engine::ui::Image> _coinImage;
  std::string _goldSprite, _silverSprite;
  std::string _buttonSpriteCollect, _buttonSpriteSend, _buttonSpriteGift, _buttonSpriteDefine;
  engine::Handle<engine::ui::Button> _buttonCollect, _buttonRight, _buttonCancel, _buttonBottom;
  engine::Handle<engine::ui::Image> _buttonRightImg;
  engine::Handle<engine::GameObject> _collectItems, _requestItems, _giftItems, _recordItems;
  engine::Handle<engine::ui::Text> _textName, _textId, _textCollectMoneyAmount, _textCollectDate, _textGiftMoney,
      _giveMoney, _giveDate;
  std::vector<engine::Handle<engine::ui::Text>> _textVips;
  std::vector<engine::Handle<engine::ui::Image>> _playerIconLefts;

  /// The row's message ID.
  int64_t MessageID() const { return _msgData.id(); }
  /// The row's tab.
  TabType CurrentType() const { return _currentType; }
  const lbyproto::Message& Message() const { return _msgData; }
  const lbyproto::Player& Friend() const { return _friendData; }
  /// Whether the row's one request is on its way (a second tap sends nothing).
  bool RequestSent() const { return _requestSent; }

  /// Stores index, message and panel.
  void Init(int index, const lbyproto::Message& data, UILobbyInbox* parent);
  /// As Init, for the record tabs.
  void InitHistory(int index, const lbyproto::Message& data, UILobbyInbox* parent) { Init(index, data, parent); }
  /// Stores index, player and panel.
  void Init(int index, const lbyproto::Player& friendData, UILobbyInbox* parent);
  /// Draws and binds the row for a tab, completely anew.
  void SetType(TabType type);
  /// VIP labels of a level text ("VIP{0}", hidden for level 0).
  void SetVIPLevel(const std::string& origin);

  /// Collect: asks the panel to collect this row's message (one request per set-up).
  void OnClick();
  /// Collect: the collect button (the same action as OnClick: the coins fly when the server
  /// accepted the collect).
  void OnCollectClick();
  /// Send: sends a friend request to the row's player.
  void OnSendClick();
  /// Request: accepts the request.
  void OnRequestClick();
  /// Request: rejects the request.
  void OnCancelClick();
  /// Gift: opens the gift panel on the row's friend.
  void OnBottomGiftClick();
  /// The panel collected the row's message (`ok`: the server accepted).
  void OnCollectReply(bool ok);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  void UpadateUI();
  void UpdateButtonListeners();
  void ShowGift(const lbyproto::Gift& gift, bool currencyText);
  void Avatars(const std::string& url);
  void AnswerRequest(int32_t code);
  void OnSendReply(const lbyproto::PushMessageRsp& rsp);
  void OnAnswerReply(const lbyproto::CollectMessageRsp& rsp);

  TabType _currentType = TabType::Collect;
  int _ID = 0;
  lbyproto::Message _msgData;
  lbyproto::Player _friendData;
  engine::Handle<UILobbyInbox> _parent;
  bool _requestSent = false;
  int32_t _answerCode = 0;
};
