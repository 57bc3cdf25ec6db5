/*
 * Requests player records and returns each reply through the callback slot of its request, chosen
 * by message type. A reply with the player's own record first updates PlayerAccountData and then
 * reaches the caller, so the callback runs after the account store has been given the new record.
 * That callback is used once, while the other two stay stored and are replaced by the next request
 * of their kind.
 */
#include "net/helpers/player_socket_helper.h"

#include <memory>

#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "net/receive_log.h"

namespace net {

using Zolv::Varemo::DataStructure::PlayerAccountData;

PlayerSocketHelper::PlayerSocketHelper() { _subscribeMainID = lbyproto::MAIN_PLAYER; }

void PlayerSocketHelper::Send_GetPlayerInfo(const PlayerMeCallback& callback) {
  // For example, a request with a callback followed by one without sends twice: the first reply
  // runs the callback, the second finds the slot empty and only updates the account store.
  if (callback) _onGetPlayerInfo = callback;
  SetSubID(lbyproto::PLAYER_ME);
  Send();
}

void PlayerSocketHelper::Send_GetOtherPlayerInfo(const std::string& account, const PlayerOtherCallback& callback) {
  // Stored without a test, so an empty callback here does replace a pending one.
  _onGetOtherPlayerInfo = callback;
  SetSubID(lbyproto::PLAYER_OTHER);
  lbyproto::PlayerOtherReq req;
  req.set_accountid(account);
  SetMsg(req);
  Send();
}

void PlayerSocketHelper::Send_UpdatePlayerInfo(const lbyproto::PlayerUpdReq& request,
                                               const PlayerUpdCallback& callback) {
  _onGetPlayerUpdRes = callback;
  SetSubID(lbyproto::PLAYER_UPDATE);
  SetMsg(request);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_PLAYER, lbyproto::PLAYER_ME, false, "lbyproto.PlayerMeRes"},
    {lbyproto::MAIN_PLAYER, lbyproto::PLAYER_OTHER, false, "lbyproto.PlayerOtherRes"},
    {lbyproto::MAIN_PLAYER, lbyproto::PLAYER_UPDATE, false, "lbyproto.PlayerUpdRes"},
};
}  // namespace

std::span<const HelperPair> PlayerSocketHelper::ReceivedPairs() const { return kPairs; }

void PlayerSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* me = frame.As<lbyproto::PlayerMeRes>()) {
    // The account store keeps the record, so it gets its own copy of the decoded message.
    auto record = std::make_shared<lbyproto::PlayerMeRes>(*me);
    // Must come before the log line and the callback, since the log reads the user ID and account
    // back from the store.
    PlayerAccountData::OnGetAccountDataFromGameServer(record);
    ReceiveInfo("從SERVER取PlayerME  NickName{0}  ID{1}\n\r SDK USERID:{2}  USERAccount:{3}", record->nickname(),
                record->accountid(), PlayerAccountData::UserID(), PlayerAccountData::UserAccount());
    // Cleared before the call, so a request made inside the callback keeps its own callback.
    PlayerMeCallback callback = std::move(_onGetPlayerInfo);
    // A moved-from object need not be empty, so the slot is reset explicitly; otherwise the next
    // reply could run the old callback again.
    _onGetPlayerInfo = {};
    if (callback) callback(*record);
  } else if (const auto* other = frame.As<lbyproto::PlayerOtherRes>()) {
    if (_onGetOtherPlayerInfo) _onGetOtherPlayerInfo(*other);
  } else if (const auto* upd = frame.As<lbyproto::PlayerUpdRes>()) {
    // The update reply goes to the caller alone; the account store is not changed here.
    if (_onGetPlayerUpdRes) _onGetPlayerUpdRes(*upd);
  }
}

}  // namespace net
