#pragma once
// The mailbox panel of the scene "Lobby_Inbox_V3": six tabs (collect, send a friend request,
// requests received, gift to a friend, gift history received and sent) drawn as pooled rows
// (lobby/inbox/inbox_item.h), the collect-one and collect-all actions with their coin flights,
// accept-all, the friend and gift searches and the inbox badges. Each reply kind of the mailbox
// has one callback in its socket helper, so a request of a kind is refused while one of that kind
// is still waiting (lobby/inbox/mailbox_request_gate.h): every reply reaches the handler of its
// own request.
#include <cstdint>
#include <functional>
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
#include "lobby/inbox/inbox_collect_panel.h"
#include "lobby/inbox/inbox_common.h"
#include "lobby/inbox/inbox_item.h"
#include "lobby/inbox/inbox_ui_data.h"
#include "lobby/inbox/mailbox_request_gate.h"
#include "message.pb.h"
#include "player.pb.h"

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
