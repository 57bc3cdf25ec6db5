/*
 * Fetches the lobby's adverts, keeping the callback from the latest request and answering it with
 * the display time and the advert list.
 */
#include "net/helpers/ad_socket_helper.h"

namespace net {

ADSocketHelper::ADSocketHelper() { _subscribeMainID = lbyproto::MAIN_AD; }

void ADSocketHelper::Send_DataRequest(uint32_t subID, const AdCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  // The caller picks the sub number, but the reply is recognised by its message type alone.
  SetSubID(subID);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_AD, lbyproto::AD_LIST, false, "lbyproto.AdList"},
};
}  // namespace

std::span<const HelperPair> ADSocketHelper::ReceivedPairs() const { return kPairs; }

void ADSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  const auto* res = frame.As<lbyproto::AdList>();
  // Null when the frame carries no payload or another type, so such frames leave the callback
  // untouched.
  if (res == nullptr) return;
  const std::vector<lbyproto::AdItem> items(res->list().begin(), res->list().end());
  if (_onCallback) _onCallback(res->showseconds(), items);
}

}  // namespace net
