#include "net/helpers/player_socket_helper.h"

#include <memory>

#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "proto/envelope.h"

namespace net {

using Zolv::Varemo::DataStructure::PlayerAccountData;

PlayerSocketHelper::PlayerSocketHelper() { _subscribeMainID = kMainPlayer; }

void PlayerSocketHelper::Send_GetPlayerInfo(const PlayerMeCallback& callback) {
  if (callback) _onGetPlayerInfo = callback;
  SetSubID(kSubPlayerMe);
  ClearMsg();
  Send();
}

void PlayerSocketHelper::Send_GetOtherPlayerInfo(const std::string& account, const PlayerOtherCallback& callback) {
  _onGetOtherPlayerInfo = callback;
  SetSubID(kSubPlayerOther);
  lbyproto::PlayerOtherReq req;
  req.set_accountid(account);
  SetMsg(req);
  Send();
}

void PlayerSocketHelper::Send_UpdatePlayerInfo(const lbyproto::PlayerUpdReq& request, const PlayerUpdCallback& callback) {
  _onGetPlayerUpdRes = callback;
  SetSubID(kSubPlayerUpdate);
  SetMsg(request);
  Send();
}

void PlayerSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                               const google::protobuf::Any& msg) {
  if (mainID != kMainPlayer) return;
  switch (subID) {
    case kSubPlayerMe: {
      auto res = proto::ProtoDeserialize<lbyproto::PlayerMeRes>(msg);
      if (!res) return;
      auto record = std::make_shared<lbyproto::PlayerMeRes>(std::move(*res));
      PlayerAccountData::OnGetAccountDataFromGameServer(record);
      engine::log::Info("從SERVER取PlayerME  NickName{0}  ID{1}\n\r SDK USERID:{2}  USERAccount:{3}", record->nickname(),
                        record->accountid(), PlayerAccountData::UserID(), PlayerAccountData::UserAccount());
      // Cleared before the call, so a request made inside the callback keeps its own callback.
      PlayerMeCallback callback = std::move(_onGetPlayerInfo);
      _onGetPlayerInfo = {};
      if (callback) callback(*record);
      break;
    }
    case kSubPlayerOther: {
      auto res = proto::ProtoDeserialize<lbyproto::PlayerOtherRes>(msg);
      if (res && _onGetOtherPlayerInfo) _onGetOtherPlayerInfo(*res);
      break;
    }
    case kSubPlayerUpdate: {
      auto res = proto::ProtoDeserialize<lbyproto::PlayerUpdRes>(msg);
      if (res && _onGetPlayerUpdRes) _onGetPlayerUpdRes(*res);
      break;
    }
    default:
      break;
  }
}

}  // namespace net
