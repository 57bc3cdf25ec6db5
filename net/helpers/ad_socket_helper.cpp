#include "net/helpers/ad_socket_helper.h"

#include "proto/envelope.h"

namespace net {

ADSocketHelper::ADSocketHelper() { _subscribeMainID = kMainAd; }

void ADSocketHelper::Send_DataRequest(uint32_t subID, const AdCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  SetSubID(subID);
  ClearMsg();
  Send();
}

void ADSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                           const google::protobuf::Any& msg) {
  if (mainID != kMainAd || subID != kSubAdList) return;
  auto res = proto::ProtoDeserialize<lbyproto::AdList>(msg);
  if (!res) return;
  const std::vector<lbyproto::AdItem> items(res->list().begin(), res->list().end());
  if (_onCallback) _onCallback(res->showseconds(), items);
}

}  // namespace net
