#pragma once
// The mailbox panel's open data: the tab to show and the six lists the tabs draw, filled from a
// collect-list reply by kind (rewards and gifts to collect, friend requests).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/stackable_ui.h"
#include "lbyproto.pb.h"
#include "message.pb.h"

/// Open data of the mailbox panel, one per opening.
class LobbyInboxUIData : public StackableInfoBase {
 public:
  /// The mailbox tabs; the value is the index of the tab's toggle.
  enum class TabType : int32_t { Collect = 0, Send = 1, Request = 2, Gift = 3, ReceiveRecord = 4, SendRecord = 5 };

  LobbyInboxUIData() = default;
  explicit LobbyInboxUIData(TabType currentTab) : CurrentTab(currentTab) {}

  /// The tab shown, kept up to date while the player switches tabs.
  TabType CurrentTab = TabType::Collect;
  /// Rewards and friend gifts waiting to be collected.
  std::vector<lbyproto::Message> CollectDatas;
  /// Recommended players who are not friends yet.
  std::vector<lbyproto::Player> SendDatas;
  /// Friend requests received.
  std::vector<lbyproto::Message> RequestDatas;
  /// The player's friends.
  std::vector<lbyproto::Player> GiftDatas;
  /// Gift history received and sent.
  std::vector<lbyproto::Message> ReceiveRecordDatas, SendRecordDatas;

  /// New open data for `tab` with the reply's messages split by kind, in reply order: rewards and
  /// gifts to collect, friend requests to answer; the default kind is dropped with a log line,
  /// other kinds silently.
  static std::shared_ptr<LobbyInboxUIData> ConvertToData(const lbyproto::GetMessageRsp& reply, TabType tab);
};

/// The name of a tab ("Collect", "Send", ...).
const char* InboxTabName(LobbyInboxUIData::TabType tab);
