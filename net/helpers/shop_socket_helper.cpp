#include "net/helpers/shop_socket_helper.h"

#include "engine/log.h"
#include "proto/envelope.h"

namespace net {

ShopSocketHelper::ShopSocketHelper() { _subscribeMainID = kMainShop; }

void ShopSocketHelper::Send_DataRequest(uint32_t subID, const ShopListCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  SetSubID(subID);
  ClearMsg();
  Send();
}

void ShopSocketHelper::Send_CollectFreeCoin(const FreeCoinCallback& callback) {
  if (!UseServer()) return;
  _onFreeCoinCallback = callback;
  SetSubID(kSubShopFreeCoin);
  ClearMsg();
  Send();
}

void ShopSocketHelper::Send_GetOrderID(const std::string& buyID, const PayoutCallback& callback) {
  if (!UseServer()) return;
  _onGetPayout = callback;
  _buyID = buyID;
  SetSubID(kSubShopOrderId);
  lbyproto::PayoutReq req;
  req.set_buyid(buyID);
  SetMsg(req);
  Send();
}

void ShopSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                             const google::protobuf::Any& msg) {
  if (mainID != kMainShop) return;
  switch (subID) {
    case kSubShopOrderId: {
      auto res = proto::ProtoDeserialize<lbyproto::PayoutRsq>(msg);
      if (!res) return;
      if (res->rescode() != 0) {
        engine::log::Info("收到ORDERID CallBack: False");
        return;
      }
      engine::log::Info("收到ORDERID CallBack: SUCCESS");
      if (_onGetPayout) _onGetPayout(*res);
      break;
    }
    case kSubShopFreeCoin: {
      engine::log::Info("收到Get FreeCoin CallBack: SUCCESS");
      auto res = proto::ProtoDeserialize<lbyproto::ShopCollectFreeCoinRsp>(msg);
      if (res && _onFreeCoinCallback) _onFreeCoinCallback(*res);
      break;
    }
    case kSubShopList: {
      auto res = proto::ProtoDeserialize<lbyproto::ShopList>(msg);
      if (!res) return;
      engine::log::Info("收到SHOP LIST CallBack: SUCCESS");
      if (_onCallback) _onCallback(*res);
      break;
    }
    default:
      break;
  }
}

}  // namespace net
