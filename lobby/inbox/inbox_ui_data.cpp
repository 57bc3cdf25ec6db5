/*
 * Splits a mailbox reply into the lists that the tabs draw, and turns a tab value into text for
 * the log.
 */
#include "lobby/inbox/inbox_ui_data.h"

#include "engine/log.h"

std::shared_ptr<LobbyInboxUIData> LobbyInboxUIData::ConvertToData(const lbyproto::GetMessageRsp& reply, TabType tab) {
  auto data = std::make_shared<LobbyInboxUIData>(tab);
  for (const lbyproto::Message& m : reply.list()) {
    switch (m.kind()) {
      // Rewards and friend gifts share one list, so the Collect tab shows them mixed in the order
      // of the reply.
      case lbyproto::Reward:
      case lbyproto::FriendGift: data->CollectDatas.push_back(m); break;
      case lbyproto::FriendAddRequest: data->RequestDatas.push_back(m); break;
      case lbyproto::DefaultKind: engine::log::Info("默認選項，無分類"); break;
      default: break;
    }
  }
  return data;
}

const char* InboxTabName(LobbyInboxUIData::TabType tab) {
  switch (tab) {
    case LobbyInboxUIData::TabType::Collect: return "Collect";
    case LobbyInboxUIData::TabType::Send: return "Send";
    case LobbyInboxUIData::TabType::Request: return "Request";
    case LobbyInboxUIData::TabType::Gift: return "Gift";
    case LobbyInboxUIData::TabType::ReceiveRecord: return "ReceiveRecord";
    case LobbyInboxUIData::TabType::SendRecord: return "SendRecord";
  }
  // Reached for a value outside the enumerators, which a cast from a toggle index can produce.
  return "";
}
