#pragma once
// Player records (main 6): the player's own record (which also goes to the account store),
// another player's record and the update of the player's own.
#include <string>

#include "net/socket_helper_base.h"
#include "player.pb.h"

namespace net {

/// Main 6: player record requests.
class PlayerSocketHelper : public SocketHelperBase {
 public:
  using PlayerMeCallback = engine::Callback<const lbyproto::PlayerMeRes&>;
  using PlayerOtherCallback = engine::Callback<const lbyproto::PlayerOtherRes&>;
  using PlayerUpdCallback = engine::Callback<const lbyproto::PlayerUpdRes&>;

  PlayerSocketHelper();

  /// Asks for the player's own record (6, 0). The callback is called once and then cleared; a
  /// request without one leaves a pending callback in place.
  void Send_GetPlayerInfo(const PlayerMeCallback& callback = {});
  /// Asks for another player's record (6, 1).
  void Send_GetOtherPlayerInfo(const std::string& account, const PlayerOtherCallback& callback);
  /// Updates the player's record (6, 3) with the caller's request.
  void Send_UpdatePlayerInfo(const lbyproto::PlayerUpdReq& request, const PlayerUpdCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "PlayerSocketHelper"; }

 private:
  PlayerMeCallback _onGetPlayerInfo;
  PlayerOtherCallback _onGetOtherPlayerInfo;
  PlayerUpdCallback _onGetPlayerUpdRes;
};

}  // namespace net
