#pragma once
// The leaderboards (main 5): the gold board (sub 0) and the four score boards (subs 1 to 4),
// turned into RankData rows.
#include <cstdint>
#include <string>
#include <vector>

#include "net/rank_data.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 5: leaderboard requests.
class RankSocketHelper : public SocketHelperBase {
 public:
  /// A score board: (its sub number, seconds until it ends, rows).
  using ScoreCallback = engine::Callback<int, int, const std::vector<RankData>&>;
  /// The gold board's rows.
  using GoldCallback = engine::Callback<const std::vector<RankData>&>;

  RankSocketHelper();

  /// Asks for a score board (callers use subs 1 to 4); nothing offline.
  void Send_DataRequest(uint32_t subID, const ScoreCallback& callback);
  /// Asks for the gold board (callers use sub 0); nothing offline.
  void Send_DataRequest(uint32_t subID, const GoldCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "RankSocketHelper"; }

 private:
  void SendRequest(uint32_t subID);

  ScoreCallback _onCallback;
  GoldCallback _onCallback_Gold;
};

}  // namespace net
