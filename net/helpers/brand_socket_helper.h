#pragma once
// Game addresses (main 12): the slot game's address request, which the helper fills itself, and
// the fish game's, which brings its own request. The reply's address carries the game server's
// token; the slot path gets the address with the token percent-encoded, the fish path gets the
// address and the token apart. Neither address nor token is logged.
#include <string>

#include "brand.pb.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 12: game addresses.
class BrandSocketHelper : public SocketHelperBase {
 public:
  /// The slot game's address.
  using SlotUrlCallback = engine::Callback<const std::string&>;
  /// The fish game's address and token.
  using FishUrlCallback = engine::Callback<const std::string&, const std::string&>;

  BrandSocketHelper();

  /// Asks for a slot game's address (12, 0), filling the request from the account store.
  void Send_GetGameUrlRequest(int gameId, const SlotUrlCallback& callback);
  /// Asks for the fish game's address (12, 0) with the caller's request.
  void Send_DataRequest(const lbyproto::GameUrlReq& request, const FishUrlCallback& callback);

  /// The request the slot path sends for `gameId` (exposed for the tests and the fish game).
  static lbyproto::GameUrlReq BuildSlotRequest(int gameId);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "BrandSocketHelper"; }

 private:
  SlotUrlCallback _onCallback;
  FishUrlCallback _onCallback_S;
  bool _isFish = false;
};

}  // namespace net
