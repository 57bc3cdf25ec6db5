/*
 * Fetches the lobby's activity list: a request stores the caller's callback, and the matching
 * reply is unpacked into a vector and passed to it.
 */
#include "net/helpers/activity_socket_helper.h"

namespace net {

ActivitySocketHelper::ActivitySocketHelper() { _subscribeMainID = lbyproto::MAIN_ACTIVITY; }

void ActivitySocketHelper::Send_DataRequest(const ActivityCallback& callback) {
  if (!UseServer()) return;
  // A single slot, so a newer request replaces the earlier callback; it stays set after a reply.
  _onCallback = callback;
  SetSubID(lbyproto::ACTIVITY_LIST);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_ACTIVITY, lbyproto::ACTIVITY_LIST, false, "lbyproto.ActivityList"},
};
}  // namespace

std::span<const HelperPair> ActivitySocketHelper::ReceivedPairs() const { return kPairs; }

void ActivitySocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  const auto* res = frame.As<lbyproto::ActivityList>();
  if (res == nullptr) return;
  const std::vector<lbyproto::ActivityItem> items(res->list().begin(), res->list().end());
  // The vector is local: a callback that keeps the items must copy them.
  if (_onCallback) _onCallback(items);
}

}  // namespace net
