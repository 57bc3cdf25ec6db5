#pragma once
// The slot table handshake (main 1 sub 1, main 2): the sit-down, the client's one init-success
// per table entry, and the state of the game to resume, which starts the slot scene's loading.
#include <memory>
#include <string>

#include "net/seams.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 1 sub 1 and main 2: the slot table handshake.
class MainGameSocketHelper : public SocketHelperBase {
 public:
  MainGameSocketHelper();

  /// True from a state to resume until InitData: the slot scene may load.
  bool canLoadScnene = false;

  /// The client's game scene is ready: sends init-success now if the sit-down came already, on
  /// the lobby connection (isLobby) or the game connection.
  void SendGameInitOver(bool isLobby);
  /// The slot game's first frame: hands the state to resume to the result manager.
  void InitData();
  /// The lobby became live: the next table entry waits for both handshake events again.
  void InitState();

  /// True once the sit-down arrived in this table entry.
  bool IsSitDown() const { return _isSitDown; }
  /// True once the game scene reported ready in this table entry.
  bool IsGameInited() const { return _isGameInited; }
  /// The last state to resume, converted (none before the first).
  const std::shared_ptr<BetResultData>& Result() const { return _result; }

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "MainGameSocketHelper"; }

 protected:
  void InitInStart() override;

 private:
  bool _isGameInited = false;
  bool _isSitDown = false;
  std::shared_ptr<BetResultData> _result;
};

}  // namespace net
