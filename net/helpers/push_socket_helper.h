#pragma once
// The server's pushes on the lobby connection (main 11): a credited purchase, marquee lines, a
// VIP level-up and a new mail. Receive only.
#include <string>

#include "net/socket_helper_base.h"
#include "push.pb.h"

namespace net {

/// Main 11: pushes.
class PushSocketHelper : public SocketHelperBase {
 public:
  PushSocketHelper();

  /// Hands a VIP level-up to the level-up presentation.
  void OnVipLevelUp(const lbyproto::VipLvlUp& lvlUp);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "PushSocketHelper"; }

 private:
  void OnChargeSucc(const lbyproto::ChargeSucc& charge);
  void OnNewMessage(const lbyproto::NewMessageNotify& notify);
};

}  // namespace net
