#pragma once
// The slot game's requests on the game connection (main 3): the bet level choice, the bet and a
// feature choice sent as a bet of 0; bet replies come back converted by the slot engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/seams.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 3: bets and bet levels on the game connection.
class SlotSocketHelper : public SocketHelperBase {
 public:
  /// Called when the bet-level answer arrives (it learns nothing of the result).
  using SelectedCallback = engine::Callback<>;
  /// Called with the converted result of a bet.
  using BetCallback = engine::Callback<const std::shared_ptr<BetResultData>&>;

  SlotSocketHelper();

  /// Chooses a bet level (3, 3); offline the callback is called at once and nothing is sent.
  void Send_SelectGameLevel(int gameLevel, const SelectedCallback& callback);
  /// Sends a bet (3, 0) with the given conditions, in order.
  void Send_Bet(double betMoney, const BetCallback& callback, const std::vector<int32_t>& conditions = {});
  /// Sends a feature choice as a bet of 0 with the single condition `optionID`.
  void Send_SelectOption(int optionID, const BetCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "SlotSocketHelper"; }

 private:
  void SendBet(double betMoney, const std::vector<int32_t>& conditions);

  SelectedCallback _onSelectedGameCallback;
  BetCallback _onBetCallback;
};

}  // namespace net
