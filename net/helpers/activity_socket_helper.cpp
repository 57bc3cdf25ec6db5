#include "net/helpers/activity_socket_helper.h"

#include "proto/envelope.h"

namespace net {

ActivitySocketHelper::ActivitySocketHelper() { _subscribeMainID = kMainActivity; }

void ActivitySocketHelper::Send_DataRequest(const ActivityCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  SetSubID(kSubActivityList);
  ClearMsg();
  Send();
}

void ActivitySocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                                 const google::protobuf::Any& msg) {
  if (mainID != kMainActivity || subID != kSubActivityList) return;
  auto res = proto::ProtoDeserialize<lbyproto::ActivityList>(msg);
  if (!res) return;
  const std::vector<lbyproto::ActivityItem> items(res->list().begin(), res->list().end());
  if (_onCallback) _onCallback(items);
}

}  // namespace net
