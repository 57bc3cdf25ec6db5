#include "net/helpers/lobby_socket_helper.h"

#include <google/protobuf/util/json_util.h>

#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "login.pb.h"
#include "proto/envelope.h"

namespace net {

LobbySocketHelper::LobbySocketHelper() { _subscribeMainID = kMainCommon; }

void LobbySocketHelper::Send_UpdateAccount(const std::string& avatarID, const std::string& avatarUrl,
                                           const std::string& nickName) {
  engine::log::Info("SebdYodateAcciynt");
  SetSubID(kSubAccountUpd);
  lbyproto::updAccountReq req;
  req.set_accountid(std::to_string(Zolv::Varemo::DataStructure::PlayerAccountData::UserID()));
  req.set_avatarid(avatarID);
  req.set_avatarurl(avatarUrl);
  req.set_nickname(nickName);
  SetMsg(req);
  Send();
}

void LobbySocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                              const google::protobuf::Any& msg) {
  if (mainID != kMainCommon) return;
  if (subID == kSubAuth) {
    std::optional<lbyproto::LoginRes> res = proto::ProtoDeserialize<lbyproto::LoginRes>(msg);
    if (!res) return;
    std::string balance;
    if (res->has_balance()) {
      google::protobuf::util::JsonPrintOptions options;
      (void)google::protobuf::util::MessageToJsonString(res->balance(), &balance, options);
    }
    engine::log::Info("→ → → AID:{0}  NickName:{1}   圖片ID:{2}   餘額:{3}   圖片編號/URL:{4}  是否為第一次註冊:{5}",
                      res->accountid(), res->nickname(), res->avatarurl(), balance, res->avatarurl(),
                      res->isfirst() ? "True" : "False");
    _isFirstLogin = res->isfirst();
  } else if (subID == kSubAccountUpd) {
    std::optional<lbyproto::updAccountRes> res = proto::ProtoDeserialize<lbyproto::updAccountRes>(msg);
    if (!res) return;
    engine::log::Info("→ → → 時間戳:{0}", res->timestamp());
  }
}

}  // namespace net
