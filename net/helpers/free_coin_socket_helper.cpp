#include "net/helpers/free_coin_socket_helper.h"

#include "proto/envelope.h"

namespace net {

FreeCoinSocketHelper::FreeCoinSocketHelper() { _subscribeMainID = kMainFreeCoin; }

void FreeCoinSocketHelper::SendRequest(uint32_t subID) {
  SetSubID(subID);
  ClearMsg();
  Send();
}

void FreeCoinSocketHelper::Send_DataRequest(uint32_t subID, const InfoCallback& callback) {
  if (!UseServer()) return;
  _onCallback_FreeCoinInfo = callback;
  SendRequest(subID);
}

void FreeCoinSocketHelper::Send_DataRequest(uint32_t subID, const GetCoinCallback& callback) {
  if (!UseServer()) return;
  _onCallback_GetFreeCoinRes = callback;
  SendRequest(subID);
}

void FreeCoinSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                                 const google::protobuf::Any& msg) {
  if (mainID != kMainFreeCoin) return;
  if (subID == kSubFreeCoinInfo) {
    auto res = proto::ProtoDeserialize<lbyproto::FreeCoinInfo>(msg);
    if (res && _onCallback_FreeCoinInfo) _onCallback_FreeCoinInfo(*res);
  } else if (subID == kSubFreeCoinGet) {
    auto res = proto::ProtoDeserialize<lbyproto::GetFreeCoinRes>(msg);
    if (res && _onCallback_GetFreeCoinRes) _onCallback_GetFreeCoinRes(*res);
  }
}

}  // namespace net
