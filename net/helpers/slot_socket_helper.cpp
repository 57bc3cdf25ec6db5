/*
 * Sends bet levels and bets over the game connection and returns the answers to the stored
 * callbacks. Requests are serialized here and handed to SendToGame instead of going through
 * Send(). Plain bets and feature choices share SendBet, one reply type and one callback slot, so
 * the newer of the two receives the reply. Bet results pass through the registered SlotResults
 * converter before the callback sees them.
 */
#include "net/helpers/slot_socket_helper.h"

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "net/receive_log.h"
#include "net/seams.h"
#include "slotgameproto.pb.h"

namespace net {

SlotSocketHelper::SlotSocketHelper() { _subscribeMainID = lbyproto::GAME_MSG; }

void SlotSocketHelper::Send_SelectGameLevel(int gameLevel, const SelectedCallback& callback) {
  if (!UseServer()) {
    // Runs before this method returns, so the caller must be ready for it at once.
    if (callback) callback();
    return;
  }
  _onSelectedGameCallback = callback;
  SetSubID(slotgameproto::SUB_Bet_Select);
  engine::log::Info("》》》》Select Game Level{0}", gameLevel);
  slotgameproto::CSBetLevelReq req;
  req.set_level(static_cast<slotgameproto::enGameBetLvl>(gameLevel));
  SetMsg(req);
  // The sub ID and message must be set first, since this builds the bytes sent on the next line.
  SerializeHead();
  if (ClientSocket* socket = Socket()) socket->SendToGame(_headByteDefault);
}

void SlotSocketHelper::SendBet(double betMoney, const std::vector<int32_t>& conditions) {
  SetSubID(slotgameproto::SUB_BET);
  slotgameproto::CSPlayerBet bet;
  bet.set_bet(betMoney);
  for (int32_t c : conditions) bet.add_conditions(c);
  SetMsg(bet);
  SerializeHead();
  // Without a socket nothing is sent, yet the callback saved by the caller stays stored.
  if (ClientSocket* socket = Socket()) socket->SendToGame(_headByteDefault);
}

void SlotSocketHelper::Send_Bet(double betMoney, const BetCallback& callback, const std::vector<int32_t>& conditions) {
  _onBetCallback = callback;
  engine::log::Info("》》》》Slot Bet");
  SendBet(betMoney, conditions);
}

void SlotSocketHelper::Send_SelectOption(int optionID, const BetCallback& callback) {
  _onBetCallback = callback;
  engine::log::Info("》》》》Slot Bet");
  // Option 2, for example, goes out as bet 0 with conditions {2}.
  SendBet(0, {optionID});
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::GAME_MSG, slotgameproto::SUB_BET, false, "slotgameproto.SCPlayerBetRes"},
    {lbyproto::GAME_MSG, slotgameproto::SUB_Bet_Select, false, "slotgameproto.CSBetLevelRes"},
};
}  // namespace

std::span<const HelperPair> SlotSocketHelper::ReceivedPairs() const { return kPairs; }

void SlotSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* level = frame.As<slotgameproto::CSBetLevelRes>()) {
    // Runs whatever the error code is; the code is only logged afterwards.
    if (_onSelectedGameCallback) _onSelectedGameCallback();
    ReceiveInfo("ResponseCode:{0}", level->errcode());
  } else if (const auto* res = frame.As<slotgameproto::SCPlayerBetRes>()) {
    SlotResults* slot = seam::Get<SlotResults>();
    // Without a converter the bet callback is not run, so its caller hears nothing of this reply.
    if (slot == nullptr) {
      engine::log::Error("[SocketHelper] SlotSocketHelper has no result converter; the bet reply is dropped");
      return;
    }
    std::shared_ptr<BetResultData> result = slot->ConvertBetResult(*res);
    if (_onBetCallback) _onBetCallback(result);
  }
}

}  // namespace net
