/*
 * Sends changes to the player's avatar and nickname, and takes in login results and update
 * replies. A login result refreshes the stored first-login flag; an update reply is only logged,
 * so the sender gets no callback from here.
 */
#include "net/helpers/lobby_socket_helper.h"

#include <google/protobuf/util/json_util.h>

#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "login.pb.h"
#include "net/receive_log.h"

namespace net {

LobbySocketHelper::LobbySocketHelper() { _subscribeMainID = lbyproto::COMMON; }

void LobbySocketHelper::Send_UpdateAccount(const std::string& avatarID, const std::string& avatarUrl,
                                           const std::string& nickName) {
  engine::log::Info("SebdYodateAcciynt");
  SetSubID(lbyproto::ACCOUNT_Upd);
  lbyproto::updAccountReq req;
  // The account comes from the shared account data rather than the caller, so the user ID must
  // already be set there.
  req.set_accountid(std::to_string(Zolv::Varemo::DataStructure::PlayerAccountData::UserID()));
  req.set_avatarid(avatarID);
  req.set_avatarurl(avatarUrl);
  req.set_nickname(nickName);
  SetMsg(req);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::COMMON, lbyproto::AUTH, false, "lbyproto.LoginRes"},
    {lbyproto::COMMON, lbyproto::ACCOUNT_Upd, false, "lbyproto.updAccountRes"},
};
}  // namespace

std::span<const HelperPair> LobbySocketHelper::ReceivedPairs() const { return kPairs; }

void LobbySocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* res = frame.As<lbyproto::LoginRes>()) {
    // Turning the balance into JSON is work needed only for the log line, so it is skipped when
    // info logging is off.
    if (InfoLogOn()) {
      std::string balance;
      // A result without a balance leaves the text empty in the log line.
      if (res->has_balance()) {
        google::protobuf::util::JsonPrintOptions options;
        (void)google::protobuf::util::MessageToJsonString(res->balance(), &balance, options);
      }
      engine::log::Info("→ → → AID:{0}  NickName:{1}   圖片ID:{2}   餘額:{3}   圖片編號/URL:{4}  是否為第一次註冊:{5}",
                        res->accountid(), res->nickname(), res->avatarurl(), balance, res->avatarurl(),
                        res->isfirst() ? "True" : "False");
    }
    // Kept outside the logging branch so the flag follows every login result whatever the log
    // level.
    _isFirstLogin = res->isfirst();
  } else if (const auto* upd = frame.As<lbyproto::updAccountRes>()) {
    ReceiveInfo("→ → → 時間戳:{0}", upd->timestamp());
  }
}

}  // namespace net
