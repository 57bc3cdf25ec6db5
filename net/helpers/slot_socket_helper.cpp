#include "net/helpers/slot_socket_helper.h"

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "net/seams.h"
#include "proto/envelope.h"
#include "slotgameproto.pb.h"

namespace net {

SlotSocketHelper::SlotSocketHelper() { _subscribeMainID = kMainGameMsg; }

void SlotSocketHelper::Send_SelectGameLevel(int gameLevel, const SelectedCallback& callback) {
  if (!UseServer()) {
    if (callback) callback();
    return;
  }
  _onSelectedGameCallback = callback;
  SetSubID(kSubBetSelect);
  engine::log::Info("》》》》Select Game Level{0}", gameLevel);
  slotgameproto::CSBetLevelReq req;
  req.set_level(static_cast<slotgameproto::enGameBetLvl>(gameLevel));
  SetMsg(req);
  SerializeHead();
  if (ClientSocket* socket = Socket()) socket->SendToGame(_headByteDefault);
}

void SlotSocketHelper::SendBet(double betMoney, const std::vector<int32_t>& conditions) {
  SetSubID(kSubBet);
  slotgameproto::CSPlayerBet bet;
  bet.set_bet(betMoney);
  for (int32_t c : conditions) bet.add_conditions(c);
  SetMsg(bet);
  SerializeHead();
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
  SendBet(0, {optionID});
}

void SlotSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                             const google::protobuf::Any& msg) {
  if (mainID != kMainGameMsg) return;
  if (subID == kSubBetSelect) {
    if (_onSelectedGameCallback) _onSelectedGameCallback();
    std::optional<slotgameproto::CSBetLevelRes> res = proto::ProtoDeserialize<slotgameproto::CSBetLevelRes>(msg);
    if (!res) return;
    engine::log::Info("ResponseCode:{0}", res->errcode());
  } else if (subID == kSubBet) {
    std::optional<slotgameproto::SCPlayerBetRes> res = proto::ProtoDeserialize<slotgameproto::SCPlayerBetRes>(msg);
    if (!res) return;
    SlotResults* slot = seam::Get<SlotResults>();
    if (slot == nullptr) {
      engine::log::Error("[SocketHelper] SlotSocketHelper has no result converter; the bet reply is dropped");
      return;
    }
    std::shared_ptr<BetResultData> result = slot->ConvertBetResult(*res);
    if (_onBetCallback) _onBetCallback(result);
  }
}

}  // namespace net
