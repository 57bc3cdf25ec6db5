#pragma once
// The lobby's common group (main 1): the login result the server sends on connect and the
// account update request.
#include <string>

#include "net/socket_helper_base.h"

namespace net {

/// Main 1, subs 0 and 4: login result and account update.
class LobbySocketHelper : public SocketHelperBase {
 public:
  LobbySocketHelper();

  /// The `isFirst` of the last login result of the process.
  bool IsFirstLogin() const { return _isFirstLogin; }

  /// Sends the account update (1, 4) with the user ID and the new avatar and nickname.
  void Send_UpdateAccount(const std::string& avatarID, const std::string& avatarUrl, const std::string& nickName);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "LobbySocketHelper"; }

 private:
  bool _isFirstLogin = false;
};

}  // namespace net
