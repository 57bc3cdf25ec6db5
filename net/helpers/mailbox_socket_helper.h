#pragma once
// The mailbox, friends and gifts (main 4): send a mail, the gift histories and the collect list,
// collecting mails and the friend list.
#include <cstdint>
#include <string>
#include <vector>

#include "message.pb.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 4: mailbox requests.
class MailboxSocketHelper : public SocketHelperBase {
 public:
  /// Which callback the next message-list reply goes to.
  enum class GetMessageType : int32_t {
    /// The collect-list callback.
    Send = 0,
    /// The history callback.
    History = 1,
  };

  using PushMessageCallback = engine::Callback<const lbyproto::PushMessageRsp&>;
  using GetMessageCallback = engine::Callback<const lbyproto::GetMessageRsp&>;
  using CollectCallback = engine::Callback<const lbyproto::CollectMessageRsp&>;
  using FriendListCallback = engine::Callback<const std::vector<lbyproto::Player>&>;

  MailboxSocketHelper();

  /// Sends a mail (4, 0).
  void Send_PushMessage(const lbyproto::Message& message, const PushMessageCallback& callback);
  /// Asks for the sent-gift history (4, 1); the reply goes to the history callback.
  void Send_GetMessageSendHistory(const GetMessageCallback& callback);
  /// Asks for the received-gift history (4, 1); the reply goes to the history callback.
  void Send_GetMessageReceiveHistory(const GetMessageCallback& callback);
  /// Asks for the list of mails to collect (4, 1); the reply goes to the collect-list callback.
  void Send_GetCollectList(const GetMessageCallback& callback);
  /// Collects the given mails (4, 2).
  void Send_Collect(const std::vector<int64_t>& msgIds, const CollectCallback& callback);
  /// Collects with the caller's request (4, 2).
  void Send_Collects(const lbyproto::CollectMessageReq& request, const CollectCallback& callback);
  /// Asks for the friend list of a type (4, 4).
  void Send_GetFriendList(int type, const FriendListCallback& callback);

  /// The kind of the last list request.
  GetMessageType CurrentGetMessageType() const { return _getMsgType; }

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "MailboxSocketHelper"; }

 private:
  void SendList(int32_t pageSize, lbyproto::MessageKind kind, int32_t state, int32_t type);

  GetMessageType _getMsgType = GetMessageType::Send;
  GetMessageCallback _onGetMessage;
  GetMessageCallback _onGetHistory;
  CollectCallback _onCollectMessage;
  PushMessageCallback _onPushMessage;
  FriendListCallback _onFriendListMessage;
};

}  // namespace net
