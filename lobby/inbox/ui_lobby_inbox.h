#pragma once
// The mailbox panel of the scene "Lobby_Inbox_V3": six tabs (collect, send a friend request,
// requests received, gift to a friend, gift history received and sent) drawn as pooled rows, the
// collect-one and collect-all actions with their coin flights, accept-all, the friend and gift
// searches and the inbox badges. Each reply kind of the mailbox has one callback in its socket
// helper, so a request of a kind is refused while one of that kind is still waiting
// (MailboxRequestGate): every reply reaches the handler of its own request.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/assets/pool.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/lists.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/inbox/inbox_ui_data.h"
#include "message.pb.h"
#include "player.pb.h"

class UILobbyInbox;

/// The gift currency codes.
struct InboxCollectGiftType {
  static constexpr const char* Gold = "gcn";
  static constexpr const char* Silver = "scn";
};

/// Which coin icon a gift type shows.
enum class InboxCoinIcon { Gold, Silver, None };
/// The icon of a gift type, compared without regard to letter case.
InboxCoinIcon InboxCoinIconFor(const std::string& giftType);
/// The language key of a friend-request push reply ("" when nothing is shown).
std::string FriendRequestToastKey(uint32_t resCode);
/// The language key of a friend search's answer by the found player's friend state ("" for none:
/// a request is sent instead, or the state is unknown).
std::string FriendSearchToastKey(int32_t isFrd);
/// Unix seconds as UTC "yyyy/MM/dd HH:mm:ss".
std::string InboxDateText(int64_t unixSeconds);
/// An account ID read as a whole number; false (and a log line) when it is not one.
bool ReadAccountId(const std::string& text, int64_t& out, const char* where);
/// The text of a language key in the current language (the key when there is no table).
std::string InboxText(const std::string& key);
/// `pattern` with "{0}" (and "{1}") replaced by the arguments.
std::string FillArgs(std::string pattern, const std::string& a0, const std::string& a1 = {});
/// A balance as plain decimal text.
std::string AmountText(double value);
/// A floating toast with the text of a language key.
void InboxToast(const std::string& key);

/// One request per mailbox reply kind at a time: the socket helpers keep one callback per kind.
class MailboxRequestGate {
 public:
  /// The reply kinds.
  enum class Kind { Push = 0, Collect = 1, OtherPlayer = 2, History = 3 };
  /// Starts a request of a kind: false (and a log line) while one is waiting for its reply (a
  /// request older than kStaleSeconds of real time counts as lost).
  static bool TryBegin(Kind kind, const char* who);
  /// The reply of the kind arrived.
  static void End(Kind kind);
  /// Whether a request of the kind waits.
  static bool Pending(Kind kind);
  /// Forgets every waiting request.
  static void Reset();
  static constexpr double kStaleSeconds = 10;
};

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

/// The collect tab's counter and its collect-all button.
class UILobbyInboxCollectPanel : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _emptyObj, _existObj;
  engine::Handle<engine::ui::Button> _collectAllButton;
  /// The panel whose collect-all the button asks for.
  engine::Handle<UILobbyInbox> _inbox;
  int32_t _collectCount = 0;

  int32_t CollectCount() const { return _collectCount; }
  /// Stores max(value, 0); the empty marker shows at 0.
  void SetCollectCount(int32_t value);
  /// One row collected or one request answered: "UIInbox_OnItemCollect".
  static void CollectSingleItem();
  /// The bus handler: the counter goes down by one.
  void OnCollect(const std::string&, const engine::Boxed&) { SetCollectCount(_collectCount - 1); }
  /// The button: asks the panel to collect every shown row (the counter goes to 0 when the server
  /// accepted and the coins have flown).
  void CollectAll();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection _onCollect;
};

/// The mailbox panel.
class UILobbyInbox : public StackableUIBase {
 public:
  using TabType = LobbyInboxUIData::TabType;
  std::vector<engine::Handle<engine::ui::Toggle>> _tabs;
  engine::Handle<engine::GameObject> _collect_Send_Record_RequestPanel, _giftPanel, _normalParentRoot, _giftParentRoot,
      _collectEmptyTextObj;
  engine::Handle<engine::ui::Image> _bgImage, _innerBgImage;
  std::string _bgNormal, _bgGift;
  engine::Handle<engine::GameObject> _bottomButtonObj;
  /// The bottom button's look per tab: state i shows the look of tab i.
  engine::Handle<StateSwitchObject> _bottomButtonSwitch;
  engine::Handle<HintDot> _bottomDot;
  engine::Handle<engine::GameObject> _giftSendPanel, _searchIDPanel;
  engine::Handle<engine::ui::InputField> _giftSearchIDInput, _searchIDInput;
  engine::Handle<ObjectReusePool> _itemPool;
  engine::Handle<UILobbyInboxCollectPanel> _collectPanel;

  std::string UIName() const override { return "Lobby_Inbox_V3"; }
  void OpenUI(std::shared_ptr<StackableInfoBase> data) override;
  void UpdateUI() override;

  /// Shows a tab.
  void SwitchPanel(TabType tab);
  /// Rebuilds the shown tab's rows.
  void UpdateItems();
  /// Returns every shown row.
  void BackToPool();
  /// Returns a row (once; a row not shown is left alone).
  void BackToPool(UIInboxItem* item);
  /// Removes a message from the collect list.
  void OnCollectItemClick(const lbyproto::Message& message);
  /// The empty marker shows exactly when nothing is left to collect.
  void UpdateCollectUI();
  /// Collects one message for its row.
  void CollectSingleItem(int64_t itemID, UIInboxItem* item);
  /// Collects every shown row; `onDone` runs when the server accepted and the coins have flown.
  void CollectAll(std::function<void()> onDone = {});
  /// Accepts every shown request.
  void ApplyAllFriendReq();
  /// Removes every request with that ID.
  void OnRequestReply(int64_t msgID);
  /// The bottom button by tab.
  void OnBottomButtonClick();
  /// The variant that logs the tab (and opens the friend search on the Send tab).
  void ButtonBottomOnClick();
  /// The friend search.
  void ButtonSendSearchID();
  /// The gift search.
  void ButtonSendSearchIDForGift();
  /// The search panel's close control ("OnSearchIDPanelOpen" untriggered).
  void CloseSearchPanel();
  /// Tells the mailbox that a gift went out: "OnGiftSendSuccess".
  static void OnGiftSendSuccess();

  /// The open data of this opening.
  std::shared_ptr<LobbyInboxUIData> CurrentData() const { return _currentData; }
  TabType CurrentType() const { return _currentType; }
  /// Rows shown now, in list order.
  const std::vector<engine::Handle<UIInboxItem>>& UsingItems() const { return _usingItem; }
  bool SendHistoryFetched() const { return _isSendHistoryGet; }
  bool ReceiveHistoryFetched() const { return _isReceiveHistoryGet; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void InitSendUI();
  void OnFriends(const std::vector<lbyproto::Player>& players);
  void OnRecommended(const std::vector<lbyproto::Player>& players);
  void OnHistory(const lbyproto::GetMessageRsp& reply);
  void OnCollectOne(const lbyproto::CollectMessageRsp& rsp);
  void OnCollectAll(const lbyproto::CollectMessageRsp& rsp);
  void OnApplyAll(const lbyproto::CollectMessageRsp& rsp);
  /// Asks for the player whose id is typed in `input` (a toast when it is empty); one search waits
  /// at a time.
  void SearchPlayer(engine::ui::InputField* input, void (UILobbyInbox::*onFound)(const lbyproto::PlayerOtherRes&));
  void OnFriendSearch(const lbyproto::PlayerOtherRes& res);
  void OnGiftSearch(const lbyproto::PlayerOtherRes& res);
  void IsSuccess(const lbyproto::PushMessageRsp& rsp);
  void BuildRows(const std::vector<lbyproto::Message>& list, engine::GameObject* parent, bool history);
  void BuildRows(const std::vector<lbyproto::Player>& list, engine::GameObject* parent);
  UIInboxItem* TakeRow(engine::GameObject* parent);
  void OnGiftSent(const std::string&, const engine::Boxed&) { _isSendHistoryGet = false; }
  void OpenGiftSendPanel(const std::string&, const engine::Boxed&);
  void OpenSearchIDPanel(const std::string&, const engine::Boxed&);
  void CloseSearchIDPanel(const std::string&, const engine::Boxed&);

  std::vector<engine::Handle<UIInboxItem>> _usingItem;
  std::shared_ptr<LobbyInboxUIData> _currentData;
  TabType _currentType = TabType::Collect;
  std::vector<int64_t> _collectIDs;
  std::vector<int64_t> _friendIDCache;
  bool _isSendHistoryGet = false, _isReceiveHistoryGet = false;
  /// The history tab whose fetch is on its way.
  TabType _historyTab = TabType::ReceiveRecord;
  engine::Handle<UIInboxItem> _collectingRow;
  std::function<void()> _collectAllDone;
  std::vector<engine::ScopedConnection> _bus;
};
