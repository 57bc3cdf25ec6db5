#include "net/helpers/main_game_socket_helper.h"

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "net/seams.h"
#include "proto/envelope.h"
#include "slotgameproto.pb.h"

namespace net {

MainGameSocketHelper::MainGameSocketHelper() { _subscribeMainID = kMainCommon; }

void MainGameSocketHelper::InitInStart() {
  // The init-success envelope is the only thing this helper sends; it is built once.
  SetSubID(kSubInitSuccess);
  SerializeHead();
}

void MainGameSocketHelper::SendGameInitOver(bool isLobby) {
  _isGameInited = true;
  if (!_isSitDown) return;
  engine::log::Info("》》》》向Server通知遊戲生成完畢");
  ClientSocket* socket = Socket();
  if (socket == nullptr) return;
  if (isLobby) {
    socket->Send(_headByteDefault);
  } else {
    socket->SendToGame(_headByteDefault);
  }
}

void MainGameSocketHelper::InitData() {
  if (!_result) return;
  SlotResults* slot = seam::Get<SlotResults>();
  if (slot != nullptr && !slot->SlotProcessManagerName().empty()) slot->RecoverSlotResult(_result);
  canLoadScnene = false;
}

void MainGameSocketHelper::InitState() {
  _isSitDown = false;
  _isGameInited = false;
}

void MainGameSocketHelper::OnHelperBinaryReceive(Connection* from, uint32_t mainID, uint32_t subID,
                                                 const google::protobuf::Any& msg) {
  if (mainID == kMainCommon && subID == kSubSitDown) {
    engine::log::Info("》》》》收到坐下成功訊息，開始Load遊戲");
    _isSitDown = true;
    if (_isGameInited) {
      engine::log::Info("》》》》場景初始化");
      if (ClientSocket* socket = Socket()) socket->Send(from, _headByteDefault);
    }
    return;
  }
  if (mainID != kMainGameStatus) return;
  canLoadScnene = true;
  std::optional<slotgameproto::GameSceneData> data = proto::ProtoDeserialize<slotgameproto::GameSceneData>(msg);
  if (!data) return;
  SlotResults* slot = seam::Get<SlotResults>();
  const std::string manager = slot != nullptr ? slot->SlotProcessManagerName() : std::string();
  engine::log::Info("拿到了场景数据: {0}", manager.empty() ? std::string("null") : manager);
  Framework().LoadSlotScene();
  engine::log::Info("RECOVER DATA ISNULL:{0}", "False");
  _result = slot != nullptr ? slot->ConvertSceneData(*data) : nullptr;
}

}  // namespace net
