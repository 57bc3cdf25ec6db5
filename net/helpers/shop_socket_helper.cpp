/*
 * Sends shop requests and passes each reply to the callback kept for its kind. In offline mode a
 * request returns before touching any member, so its callback is neither stored nor called. An
 * order request keeps two callbacks, and the result code in the reply decides which one runs.
 */
#include "net/helpers/shop_socket_helper.h"

#include "engine/log.h"

namespace net {

ShopSocketHelper::ShopSocketHelper() { _subscribeMainID = lbyproto::MAIN_SHOP; }

void ShopSocketHelper::Send_DataRequest(uint32_t subID, const ShopListCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  SetSubID(subID);
  Send();
}

void ShopSocketHelper::Send_CollectFreeCoin(const FreeCoinCallback& callback) {
  if (!UseServer()) return;
  _onFreeCoinCallback = callback;
  SetSubID(lbyproto::SHOP_GET_FREE_COIN);
  Send();
}

void ShopSocketHelper::Send_GetOrderID(const std::string& buyID, const PayoutCallback& callback,
                                       const PayoutCallback& onRefused) {
  if (!UseServer()) return;
  _onGetPayout = callback;
  // Written even when the argument was left out, so the refusal callback of an earlier order
  // cannot run for this one.
  _onPayoutRefused = onRefused;
  // Stored before sending, so BuyID() already names this item when a callback runs. A further
  // order request overwrites it.
  _buyID = buyID;
  SetSubID(lbyproto::SHOP_GAME_ORDER_ID);
  lbyproto::PayoutReq req;
  req.set_buyid(buyID);
  SetMsg(req);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, false, "lbyproto.ShopList"},
    {lbyproto::MAIN_SHOP, lbyproto::SHOP_GET_FREE_COIN, false, "lbyproto.ShopCollectFreeCoinRsp"},
    {lbyproto::MAIN_SHOP, lbyproto::SHOP_GAME_ORDER_ID, false, "lbyproto.PayoutRsq"},
};
}  // namespace

std::span<const HelperPair> ShopSocketHelper::ReceivedPairs() const { return kPairs; }

void ShopSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* order = frame.As<lbyproto::PayoutRsq>()) {
    // Zero means accepted. A code of 3, for example, runs only _onPayoutRefused, which gets the
    // full reply and can read the code; without that callback the refusal is just logged.
    if (order->rescode() != 0) {
      engine::log::Info("收到ORDERID CallBack: False");
      if (_onPayoutRefused) _onPayoutRefused(*order);
      return;
    }
    engine::log::Info("收到ORDERID CallBack: SUCCESS");
    if (_onGetPayout) _onGetPayout(*order);
  } else if (const auto* coins = frame.As<lbyproto::ShopCollectFreeCoinRsp>()) {
    engine::log::Info("收到Get FreeCoin CallBack: SUCCESS");
    if (_onFreeCoinCallback) _onFreeCoinCallback(*coins);
  } else if (const auto* list = frame.As<lbyproto::ShopList>()) {
    engine::log::Info("收到SHOP LIST CallBack: SUCCESS");
    if (_onCallback) _onCallback(*list);
  }
}

}  // namespace net
