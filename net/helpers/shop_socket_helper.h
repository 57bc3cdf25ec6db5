#pragma once
// The shop (main 7): the shop list, the shop's free coins and purchase orders. Nothing is sent
// in the offline mode.
#include <cstdint>
#include <string>

#include "net/socket_helper_base.h"
#include "shop.pb.h"

namespace net {

/// Main 7: shop requests.
class ShopSocketHelper : public SocketHelperBase {
 public:
  using ShopListCallback = engine::Callback<const lbyproto::ShopList&>;
  using FreeCoinCallback = engine::Callback<const lbyproto::ShopCollectFreeCoinRsp&>;
  using PayoutCallback = engine::Callback<const lbyproto::PayoutRsq&>;

  ShopSocketHelper();

  /// Asks for the shop list (callers use sub 0); nothing offline.
  void Send_DataRequest(uint32_t subID, const ShopListCallback& callback);
  /// Collects the shop's free coins (7, 1); nothing offline.
  void Send_CollectFreeCoin(const FreeCoinCallback& callback);
  /// Asks for a purchase order of an item (7, 2); `callback` only when the server accepts it,
  /// `onRefused` (optional) when it refuses.
  void Send_GetOrderID(const std::string& buyID, const PayoutCallback& callback, const PayoutCallback& onRefused = {});

  /// The item of the last order request.
  const std::string& BuyID() const { return _buyID; }

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "ShopSocketHelper"; }

 private:
  ShopListCallback _onCallback;
  FreeCoinCallback _onFreeCoinCallback;
  PayoutCallback _onGetPayout;
  PayoutCallback _onPayoutRefused;
  std::string _buyID;
};

}  // namespace net
