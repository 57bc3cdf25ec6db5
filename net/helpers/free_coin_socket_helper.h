#pragma once
// The free-coin rewards (main 10): their state and collecting them. Nothing is sent in the
// offline mode.
#include <cstdint>
#include <string>

#include "freecoin.pb.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 10: free-coin requests.
class FreeCoinSocketHelper : public SocketHelperBase {
 public:
  using InfoCallback = engine::Callback<const lbyproto::FreeCoinInfo&>;
  using GetCoinCallback = engine::Callback<const lbyproto::GetFreeCoinRes&>;

  FreeCoinSocketHelper();

  /// Asks for the free-coin state (callers use sub 0); nothing offline.
  void Send_DataRequest(uint32_t subID, const InfoCallback& callback);
  /// Collects free coins (callers use sub 1); nothing offline.
  void Send_DataRequest(uint32_t subID, const GetCoinCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "FreeCoinSocketHelper"; }

 private:
  void SendRequest(uint32_t subID);

  InfoCallback _onCallback_FreeCoinInfo;
  GetCoinCallback _onCallback_GetFreeCoinRes;
};

}  // namespace net
