/*
 * Requests the free-coin state or a collection and passes each reply to its own callback. The
 * callback's type selects the overload, and the reply's message type selects the stored callback.
 */
#include "net/helpers/free_coin_socket_helper.h"

namespace net {

FreeCoinSocketHelper::FreeCoinSocketHelper() { _subscribeMainID = lbyproto::MAIN_FREE_COIN; }

void FreeCoinSocketHelper::SendRequest(uint32_t subID) {
  SetSubID(subID);
  Send();
}

void FreeCoinSocketHelper::Send_DataRequest(uint32_t subID, const InfoCallback& callback) {
  if (!UseServer()) return;
  // The sub number must suit the callback: asking for FREE_INFO through the collecting overload
  // would bring a FreeCoinInfo, which goes to this slot instead.
  _onCallback_FreeCoinInfo = callback;
  SendRequest(subID);
}

void FreeCoinSocketHelper::Send_DataRequest(uint32_t subID, const GetCoinCallback& callback) {
  if (!UseServer()) return;
  _onCallback_GetFreeCoinRes = callback;
  SendRequest(subID);
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_FREE_COIN, lbyproto::FREE_INFO, false, "lbyproto.FreeCoinInfo"},
    {lbyproto::MAIN_FREE_COIN, lbyproto::GET_COIN, false, "lbyproto.GetFreeCoinRes"},
};
}  // namespace

std::span<const HelperPair> FreeCoinSocketHelper::ReceivedPairs() const { return kPairs; }

// Separate slots let a state request and a collection wait at the same time without replacing each
// other's callback.
void FreeCoinSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* info = frame.As<lbyproto::FreeCoinInfo>()) {
    if (_onCallback_FreeCoinInfo) _onCallback_FreeCoinInfo(*info);
  } else if (const auto* got = frame.As<lbyproto::GetFreeCoinRes>()) {
    if (_onCallback_GetFreeCoinRes) _onCallback_GetFreeCoinRes(*got);
  }
}

}  // namespace net
