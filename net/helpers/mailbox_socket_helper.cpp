/*
 * Sends the mailbox requests and hands each reply to the callback that was stored with the
 * request. A Send_ method saves the callback, sets the sub ID and body, then sends; the reply
 * arrives later in OnHelperBinaryReceive, which recognises it by its message type. A newer request
 * replaces the callback of an unanswered one of the same kind, and a callback stays stored after
 * use. Three list requests share one reply type, so _getMsgType decides which list callback runs.
 */
#include "net/helpers/mailbox_socket_helper.h"

#include "engine/log.h"
#include "net/receive_log.h"

namespace net {

MailboxSocketHelper::MailboxSocketHelper() { _subscribeMainID = lbyproto::MAIL_MSG; }

void MailboxSocketHelper::Send_PushMessage(const lbyproto::Message& message, const PushMessageCallback& callback) {
  _onPushMessage = callback;
  SetSubID(lbyproto::PUSH_MESSAGE);
  lbyproto::PushMessageReq req;
  *req.mutable_msg() = message;
  SetMsg(req);
  Send();
}

// The callback and _getMsgType must be set before this call, because the routing of the reply
// depends on both. The state is a plain integer cast here, so callers can pass a constant as well
// as a named state.
void MailboxSocketHelper::SendList(int32_t pageSize, lbyproto::MessageKind kind, int32_t state, int32_t type) {
  SetSubID(lbyproto::GET_MESSAGE_LIST);
  lbyproto::GetMessageReq req;
  req.set_page_size(pageSize);
  req.set_kind(kind);
  req.set_state(static_cast<lbyproto::MessageState>(state));
  req.set_type(type);
  SetMsg(req);
  Send();
}

void MailboxSocketHelper::Send_GetMessageSendHistory(const GetMessageCallback& callback) {
  _onGetHistory = callback;
  _getMsgType = GetMessageType::History;
  SendList(kHistoryPageSize, lbyproto::FriendGift, kSendHistoryState, kSendHistoryType);
}

void MailboxSocketHelper::Send_GetMessageReceiveHistory(const GetMessageCallback& callback) {
  _onGetHistory = callback;
  _getMsgType = GetMessageType::History;
  SendList(kHistoryPageSize, lbyproto::FriendGift, lbyproto::Collected, kReceiveListType);
}

void MailboxSocketHelper::Send_GetCollectList(const GetMessageCallback& callback) {
  _onGetMessage = callback;
  // The flag holds one value and so describes the newest list request only: a list reply arriving
  // after this line goes to _onGetMessage.
  _getMsgType = GetMessageType::Send;
  SendList(kCollectPageSize, lbyproto::DefaultKind, lbyproto::DefaultState, kReceiveListType);
}

// An empty ID list still sends a request, and duplicates are passed on as given.
void MailboxSocketHelper::Send_Collect(const std::vector<int64_t>& msgIds, const CollectCallback& callback) {
  lbyproto::CollectMessageReq req;
  for (int64_t id : msgIds) req.add_msgids(id);
  Send_Collects(req, callback);
}

void MailboxSocketHelper::Send_Collects(const lbyproto::CollectMessageReq& request, const CollectCallback& callback) {
  _onCollectMessage = callback;
  SetSubID(lbyproto::COLLECT_MESSAGE);
  SetMsg(request);
  Send();
}

void MailboxSocketHelper::Send_GetFriendList(int type, const FriendListCallback& callback) {
  _onFriendListMessage = callback;
  SetSubID(lbyproto::GET_FRIEND_LIST);
  lbyproto::GetFriendListReq req;
  req.set_type(type);
  SetMsg(req);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIL_MSG, lbyproto::PUSH_MESSAGE, false, "lbyproto.PushMessageRsp"},
    {lbyproto::MAIL_MSG, lbyproto::GET_MESSAGE_LIST, false, "lbyproto.GetMessageRsp"},
    {lbyproto::MAIL_MSG, lbyproto::COLLECT_MESSAGE, false, "lbyproto.CollectMessageRsp"},
    {lbyproto::MAIL_MSG, lbyproto::GET_FRIEND_LIST, false, "lbyproto.GetFriendListRsp"},
};
}  // namespace

std::span<const HelperPair> MailboxSocketHelper::ReceivedPairs() const { return kPairs; }

void MailboxSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* pushed = frame.As<lbyproto::PushMessageRsp>()) {
    if (_onPushMessage) _onPushMessage(*pushed);
  } else if (const auto* list = frame.As<lbyproto::GetMessageRsp>()) {
    if (_getMsgType == GetMessageType::History) {
      if (_onGetHistory) _onGetHistory(*list);
    } else if (_onGetMessage) {
      _onGetMessage(*list);
    }
  } else if (const auto* collected = frame.As<lbyproto::CollectMessageRsp>()) {
    // The callback runs whatever the result code is, so the receiver has to check it.
    ReceiveInfo("Collect Status:{0}", collected->rescode());
    if (_onCollectMessage) _onCollectMessage(*collected);
  } else if (const auto* friends = frame.As<lbyproto::GetFriendListRsp>()) {
    // The vector lives only for this call; a receiver that needs the players later must copy them.
    const std::vector<lbyproto::Player> players(friends->list().begin(), friends->list().end());
    if (_onFriendListMessage) _onFriendListMessage(players);
  }
}

}  // namespace net
