#include "net/helpers/mailbox_socket_helper.h"

#include "engine/log.h"
#include "proto/envelope.h"

namespace net {

MailboxSocketHelper::MailboxSocketHelper() { _subscribeMainID = kMainMail; }

void MailboxSocketHelper::Send_PushMessage(const lbyproto::Message& message, const PushMessageCallback& callback) {
  _onPushMessage = callback;
  SetSubID(kSubMailPush);
  lbyproto::PushMessageReq req;
  *req.mutable_msg() = message;
  SetMsg(req);
  Send();
}

void MailboxSocketHelper::SendList(int32_t pageSize, lbyproto::MessageKind kind, int32_t state, int32_t type) {
  SetSubID(kSubMailList);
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
  _getMsgType = GetMessageType::Send;
  SendList(kCollectPageSize, lbyproto::DefaultKind, lbyproto::DefaultState, kReceiveListType);
}

void MailboxSocketHelper::Send_Collect(const std::vector<int64_t>& msgIds, const CollectCallback& callback) {
  lbyproto::CollectMessageReq req;
  for (int64_t id : msgIds) req.add_msgids(id);
  Send_Collects(req, callback);
}

void MailboxSocketHelper::Send_Collects(const lbyproto::CollectMessageReq& request, const CollectCallback& callback) {
  _onCollectMessage = callback;
  SetSubID(kSubMailCollect);
  SetMsg(request);
  Send();
}

void MailboxSocketHelper::Send_GetFriendList(int type, const FriendListCallback& callback) {
  _onFriendListMessage = callback;
  SetSubID(kSubFriendList);
  lbyproto::GetFriendListReq req;
  req.set_type(type);
  SetMsg(req);
  Send();
}

void MailboxSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                                const google::protobuf::Any& msg) {
  if (mainID != kMainMail) return;
  switch (subID) {
    case kSubMailPush: {
      auto res = proto::ProtoDeserialize<lbyproto::PushMessageRsp>(msg);
      if (res && _onPushMessage) _onPushMessage(*res);
      break;
    }
    case kSubMailList: {
      auto res = proto::ProtoDeserialize<lbyproto::GetMessageRsp>(msg);
      if (!res) break;
      if (_getMsgType == GetMessageType::History) {
        if (_onGetHistory) _onGetHistory(*res);
      } else if (_onGetMessage) {
        _onGetMessage(*res);
      }
      break;
    }
    case kSubMailCollect: {
      auto res = proto::ProtoDeserialize<lbyproto::CollectMessageRsp>(msg);
      if (!res) break;
      engine::log::Info("Collect Status:{0}", res->rescode());
      if (_onCollectMessage) _onCollectMessage(*res);
      break;
    }
    case kSubFriendList: {
      auto res = proto::ProtoDeserialize<lbyproto::GetFriendListRsp>(msg);
      if (!res) break;
      const std::vector<lbyproto::Player> list(res->list().begin(), res->list().end());
      if (_onFriendListMessage) _onFriendListMessage(list);
      break;
    }
    default:
      break;
  }
}

}  // namespace net
