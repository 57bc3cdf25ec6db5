#pragma once
// The lobby's adverts (main 8). Nothing is sent in the offline mode.
#include <cstdint>
#include <string>
#include <vector>

#include "ad.pb.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 8: the advert list.
class ADSocketHelper : public SocketHelperBase {
 public:
  /// (seconds each advert shows, adverts in order).
  using AdCallback = engine::Callback<int, const std::vector<lbyproto::AdItem>&>;

  ADSocketHelper();

  /// Asks for the advert list (callers use sub 0); nothing offline.
  void Send_DataRequest(uint32_t subID, const AdCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "ADSocketHelper"; }

 private:
  AdCallback _onCallback;
};

}  // namespace net
