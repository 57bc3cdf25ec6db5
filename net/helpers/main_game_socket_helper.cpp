/*
 * Joins two events that can come in either order, the sit-down message and the report that the
 * game scene is ready, and sends init-success when the second one arrives. Each event raises its
 * own flag and then tests the other's. Scene data takes a separate path: it starts the scene
 * loading and is converted into _result, which InitData later hands over.
 */
#include "net/helpers/main_game_socket_helper.h"

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "net/receive_log.h"
#include "net/seams.h"
#include "slotgameproto.pb.h"

namespace net {

MainGameSocketHelper::MainGameSocketHelper() { _subscribeMainID = lbyproto::COMMON; }

void MainGameSocketHelper::InitInStart() {
  // The init-success envelope is the only thing this helper sends; it is built once.
  SetSubID(lbyproto::INIT_SUCCESS);
  // SendGameInitOver and the sit-down branch reuse these bytes, so this has to run before either
  // of them sends.
  SerializeHead();
}

void MainGameSocketHelper::SendGameInitOver(bool isLobby) {
  _isGameInited = true;
  // With the scene ready first, nothing is sent here; the raised flag makes the later sit-down
  // send instead.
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
  // Without a converted state the method stops here and canLoadScnene keeps its value.
  if (!_result) return;
  SlotResults* slot = seam::Get<SlotResults>();
  if (slot != nullptr && !slot->SlotProcessManagerName().empty()) slot->RecoverSlotResult(_result);
  canLoadScnene = false;
}

void MainGameSocketHelper::InitState() {
  // Only the handshake flags are reset; _result and canLoadScnene are left alone.
  _isSitDown = false;
  _isGameInited = false;
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::COMMON, lbyproto::SITDOWN, false, ""},
    {lbyproto::GAME_STATUS, 0, true, "slotgameproto.GameSceneData"},
};
}  // namespace

std::span<const HelperPair> MainGameSocketHelper::ReceivedPairs() const { return kPairs; }

void MainGameSocketHelper::OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) {
  if (frame.mainId == lbyproto::COMMON) {
    engine::log::Info("》》》》收到坐下成功訊息，開始Load遊戲");
    _isSitDown = true;
    if (_isGameInited) {
      engine::log::Info("》》》》場景初始化");
      // The answer goes to the connection the sit-down came from, so no lobby or game choice is
      // needed.
      if (ClientSocket* socket = Socket()) socket->Send(from, _headByteDefault);
    }
    return;
  }
  const auto* data = frame.As<slotgameproto::GameSceneData>();
  if (data == nullptr) return;
  // Raised before LoadSlotScene, so code run by that call already sees it.
  canLoadScnene = true;
  SlotResults* slot = seam::Get<SlotResults>();
  const std::string manager = slot != nullptr ? slot->SlotProcessManagerName() : std::string();
  ReceiveInfo("拿到了场景数据: {0}", manager.empty() ? std::string("null") : manager);
  Framework().LoadSlotScene();
  engine::log::Info("RECOVER DATA ISNULL:False");
  _result = slot != nullptr ? slot->ConvertSceneData(*data) : nullptr;
}

}  // namespace net
